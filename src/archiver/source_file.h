#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archiver/archiver_status.h"
#include "platform/files/file_system.h"

namespace brennik {

// The file being packed: a regular file only (no link followed, no pipe waited on), and
// one that nobody changes while it is read.
class SourceFile {
  public:
    SourceFile(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

    ArchiverOutcome open();
    // Fills buffer with the size bytes at offset, from any thread: the count read, less where
    // the file ends sooner.
    Result<std::size_t> readAt(std::uint64_t offset, unsigned char* buffer, std::size_t size);
    // What a read that failed with error tells the user.
    ArchiverOutcome readFailed(ErrorNumber error) const;
    // What a file that is not as it was when opened tells the user.
    ArchiverOutcome changed() const;
    // Whether the file still is what it was when opened and all of it was read.
    ArchiverOutcome checkUnchanged(std::uint64_t bytesRead);

    std::uint64_t size() const { return opened_.size; }
    std::uint32_t permissions() const { return opened_.mode; }
    std::int64_t modified() const { return opened_.modifiedSeconds; }

  private:
    FileSystem& fs_;
    std::string path_;
    std::unique_ptr<ReadableFile> file_;
    FileStamp opened_;
};

}  // namespace brennik
