// Files in memory for the fuzz targets: the archive is the fuzzer's input, and what an extract
// writes is kept in memory and dropped, so no run touches the disk.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace brennik::fuzzing {

// Reads the bytes that bytes gives at each read, so that a view of a file being written sees
// what was written since it was opened.
class MemoryReadableFile final : public ReadableFile {
  public:
    explicit MemoryReadableFile(std::function<std::string_view()> bytes)
        : bytes_(std::move(bytes)) {}
    Result<std::size_t> read(void* data, std::size_t size) override {
        auto read = readAt(position_, data, size);
        position_ += read.value;
        return read;
    }
    Result<std::size_t> readAt(std::uint64_t offset, void* data, std::size_t size) override {
        const std::string_view bytes = bytes_();
        if (offset >= bytes.size()) return {0, ErrorNumber::None};
        std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
        if (n == 0) return {0, ErrorNumber::None};
        std::memcpy(data, bytes.data() + offset, n);
        return {n, ErrorNumber::None};
    }
    Result<FileStamp> stamp() override {
        FileStamp stamp;
        stamp.size = bytes_().size();
        stamp.mode = 0600;
        return {stamp, ErrorNumber::None};
    }

  private:
    std::function<std::string_view()> bytes_;
    std::uint64_t position_ = 0;
};

class MemoryPendingFile final : public PendingFile {
  public:
    // As on a disk that fills: an output may not grow past this.
    static constexpr std::uint64_t kRoom = std::uint64_t{64} << 20;

    ErrorNumber writeAt(const void* data, std::size_t size, std::uint64_t offset) override {
        if (offset + size > kRoom) return ErrorNumber::DiskFull;
        if (size == 0) return ErrorNumber::None;
        if (bytes_.size() < offset + size) bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, data, size);
        return ErrorNumber::None;
    }
    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        return {std::make_unique<MemoryReadableFile>([this] { return std::string_view(bytes_); }),
                ErrorNumber::None};
    }
    ErrorNumber leaveZerosAt(std::uint64_t offset, std::size_t size) override {
        if (offset + size > kRoom) return ErrorNumber::DiskFull;
        if (offset < bytes_.size()) {
            std::memset(
                bytes_.data() + offset, 0,
                static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset)));
        }
        if (bytes_.size() < offset + size) bytes_.resize(offset + size);
        return ErrorNumber::None;
    }
    void startWriteBack(std::uint64_t, std::size_t) override {}
    ErrorNumber finish(std::uint32_t, std::optional<std::int64_t>) override {
        return ErrorNumber::None;
    }
    ErrorNumber commit() override { return ErrorNumber::None; }
    std::uint64_t size() const override { return bytes_.size(); }
    ErrorNumber overwriteWritten() override {
        std::fill(bytes_.begin(), bytes_.end(), '\0');
        return ErrorNumber::None;
    }

  private:
    std::string bytes_;
};

// Serves one archive from memory; every other file call fails or finds nothing.
class MemoryFileSystem final : public FileSystemWrapper {
  public:
    MemoryFileSystem(FileSystem& host, std::string archivePath, std::string_view archive)
        : FileSystemWrapper(host), archivePath_(std::move(archivePath)), archive_(archive) {}

    ReadOpening openForReading(const std::string& path, LinkPolicy) override {
        if (path != archivePath_) return {nullptr, ErrorNumber::FileNotFound, FileKind::Other};
        return {std::make_unique<MemoryReadableFile>([archive = archive_] { return archive; }),
                ErrorNumber::None, FileKind::RegularFile};
    }
    Result<std::unique_ptr<PendingFile>> createPending(const std::string&, const std::string&,
                                                       const std::string&) override {
        return {std::make_unique<MemoryPendingFile>(), ErrorNumber::None};
    }
    Result<std::vector<FolderEntry>> listFolder(const std::string&) override {
        return {{}, ErrorNumber::None};
    }
    ErrorNumber syncFolder(const std::string&) override { return ErrorNumber::None; }

  private:
    std::string archivePath_;
    std::string_view archive_;
};

}  // namespace brennik::fuzzing
