#include "archiver/archive_check.h"

#include "archiver/deflate_engine.h"
#include "archiver/ordered_window.h"
#include "archiver/stream_digest.h"

namespace brennik {

namespace {

constexpr std::size_t kPiecesChecked = 16;

bool readWhole(ReadableFile& file, std::uint64_t offset, void* buffer, std::size_t size) {
    auto read = file.readAt(offset, buffer, size);
    return read.ok() && read.value == size;
}

class ReadBackReader final : public zip::ArchiveReader {
  public:
    explicit ReadBackReader(ReadableFile& file) : file_(file) {}
    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        return readWhole(file_, offset, buffer, size);
    }

  private:
    ReadableFile& file_;
};

// Whether a deciphered piece of the deflate stream inflates to the plain text that the record
// describes, ending where the extract lets such a piece end.
bool matchesRecord(const std::vector<unsigned char>& stored, const PieceRecord& record) {
    StreamDigest digest;
    StreamInflater inflater;
    auto step = inflater.feed(stored.data(), stored.size(),
                              [&](const unsigned char* data, std::size_t size) {
                                  digest.update(data, size);
                                  return digest.size() <= record.plainSize;
                              });
    bool ends = record.last ? step == StreamInflater::Step::Ended
                            : step == StreamInflater::Step::More && inflater.endsBetweenBlocks();
    return ends && digest.size() == record.plainSize && digest.digest() == record.digest;
}

bool sameBytesAt(ReadableFile& archive, std::uint64_t offset, const unsigned char* expected,
                 std::size_t size) {
    std::vector<unsigned char> read(size);
    return readWhole(archive, offset, read.data(), size) &&
           std::equal(read.begin(), read.end(), expected);
}

const unsigned char* bytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Whether the records read back parse as the reader parses them and are, with the salt and the
// check value, the very bytes written.
bool recordsMatch(ReadableFile& archive, std::uint64_t size, const std::string& archivePath,
                  const WrittenEntry& w) {
    ReadBackReader reader(archive);
    zip::ParsedEntry parsed;
    if (size != w.directoryAt + w.directory.size() ||
        !zip::parseSafeFile(reader, size, archivePath, parsed).ok() ||
        parsed.dataOffset != w.header.size() ||
        parsed.dataOffset + w.salt.size() + kAesVerifierSize != w.cipherStart) {
        return false;
    }
    std::vector<unsigned char> head(w.salt);
    head.insert(head.end(), w.keys.verifier.begin(), w.keys.verifier.end());
    return sameBytesAt(archive, 0, bytesOf(w.header), w.header.size()) &&
           sameBytesAt(archive, w.header.size(), head.data(), head.size()) &&
           sameBytesAt(archive, w.directoryAt, bytesOf(w.directory), w.directory.size());
}

}  // namespace

ArchiverOutcome checkWrittenArchive(PendingFile& archive, const std::string& archivePath,
                                    const WrittenEntry& written, WorkerPool& workers,
                                    PiecePool& buffers,
                                    const std::function<void(std::uint64_t)>& progress) {
    auto mismatch = [&archivePath]() -> ArchiverOutcome {
        return {ArchiverExit::Failed, "the new archive " + archivePath + " does not match the file",
                ""};
    };
    auto view = archive.openReadBack();
    if (!view.ok()) return outcomeFromError(view.error, "cannot read back", archivePath);
    ReadableFile& readBack = *view.value;
    if (!recordsMatch(readBack, archive.size(), archivePath, written)) return mismatch();
    // The workers read each piece back, compare its checksum, decipher it and compare it with
    // the source's; this thread hands them out in order.
    bool same = true;
    std::uint64_t checkedBytes = 0;
    OrderedWindow<bool> window(workers, kPiecesChecked);
    auto takeOldest = [&] { same = window.takeOldest() && same; };
    std::uint64_t offset = 0;
    for (const PieceRecord& record : written.pieces) {
        window.submit([&readBack, &record, offset, &written, &buffers] {
            std::vector<unsigned char> stored = buffers.take();
            stored.resize(record.storedSize);
            AesCounterCipher cipher(written.keys);
            bool matches =
                readWhole(readBack, written.cipherStart + offset, stored.data(), stored.size()) &&
                checksumOf(stored.data(), stored.size()) == record.storedChecksum &&
                cipher.apply(stored.data(), stored.size(), offset) && matchesRecord(stored, record);
            buffers.give(std::move(stored));
            return matches;
        });
        offset += record.storedSize;
        checkedBytes += record.plainSize;
        while (same && window.full()) takeOldest();
        if (progress) progress(checkedBytes);
        if (!same) break;
    }
    while (!window.empty()) takeOldest();
    std::array<unsigned char, kAesAuthenticationSize> stored{};
    if (!same || !readWhole(readBack, written.cipherStart + offset, stored.data(), stored.size()) ||
        !sameSecretBytes(stored.data(), written.code.data(), stored.size())) {
        return mismatch();
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
