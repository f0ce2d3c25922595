#include "archiver/archive_check.h"

#include "archiver/deflate_engine.h"
#include "archiver/ordered_window.h"
#include "archiver/stream_digest.h"

namespace brennik {

namespace {

constexpr std::size_t kPiecesChecked = 16;

bool readWhole(PendingFile& file, std::uint64_t offset, void* buffer, std::size_t size) {
    auto read = file.readAt(offset, buffer, size);
    return read.ok() && read.value == size;
}

class PendingArchiveReader final : public zip::ArchiveReader {
  public:
    explicit PendingArchiveReader(PendingFile& file) : file_(file) {}
    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        return readWhole(file_, offset, buffer, size);
    }

  private:
    PendingFile& file_;
};

// Whether a deciphered piece of the deflate stream inflates to the plain text that the record
// describes.
bool matchesRecord(const std::vector<unsigned char>& stored, const PieceRecord& record) {
    StreamDigest digest;
    StreamInflater inflater;
    auto step = inflater.feed(stored.data(), stored.size(),
                              [&](const unsigned char* data, std::size_t size) {
                                  digest.update(data, size);
                                  return digest.size() <= record.plainSize;
                              });
    auto expected = record.last ? StreamInflater::Step::Ended : StreamInflater::Step::More;
    return step == expected && digest.size() == record.plainSize &&
           digest.finish() == record.digest;
}

// Whether the records and the head of the stream read back are the ones written.
bool headMatches(PendingFile& archive, const std::string& archivePath, const WrittenEntry& w) {
    PendingArchiveReader reader(archive);
    zip::ParsedEntry parsed;
    if (!zip::parseSafeFile(reader, archive.size(), archivePath, parsed).ok() ||
        parsed.entry.name != w.entry.name || parsed.entry.plainSize != w.entry.plainSize ||
        parsed.entry.storedSize != w.entry.storedSize ||
        parsed.dataOffset + w.salt.size() + kAesVerifierSize != w.cipherStart) {
        return false;
    }
    std::vector<unsigned char> head(w.salt.size() + kAesVerifierSize);
    return readWhole(archive, parsed.dataOffset, head.data(), head.size()) &&
           std::equal(w.salt.begin(), w.salt.end(), head.begin()) &&
           std::equal(w.keys.verifier.begin(), w.keys.verifier.end(),
                      head.begin() + static_cast<std::ptrdiff_t>(w.salt.size()));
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
    if (!headMatches(archive, archivePath, written)) return mismatch();
    // This thread reads in order; the workers decipher and compare. The authentication code is
    // not computed again: it was computed over the very bytes that, read back, decipher to the
    // source, and the counter mode makes those the only such bytes.
    bool same = true;
    std::uint64_t checkedBytes = 0;
    OrderedWindow<bool> window(workers, kPiecesChecked);
    auto takeOldest = [&] { same = window.takeOldest() && same; };
    std::uint64_t offset = 0;
    for (const PieceRecord& record : written.pieces) {
        std::vector<unsigned char> stored = buffers.take();
        stored.resize(record.storedSize);
        if (!readWhole(archive, written.cipherStart + offset, stored.data(), stored.size())) {
            buffers.give(std::move(stored));
            same = false;
            break;
        }
        window.submit([stored = std::move(stored), &record, offset, &written, &buffers]() mutable {
            AesCounterCipher cipher(written.keys);
            bool matches =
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
    if (!same || !readWhole(archive, written.cipherStart + offset, stored.data(), stored.size()) ||
        stored != written.code) {
        return mismatch();
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
