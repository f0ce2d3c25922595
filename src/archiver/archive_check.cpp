#include "archiver/archive_check.h"

#include <algorithm>

#include "archiver/ordered_window.h"
#include "archiver/stream_digest.h"

namespace brennik {

namespace {

// The parts a check reads and deciphers: small, since a check runs on each worker beside the
// packing, whose buffers are at their most then.
constexpr std::size_t kCheckedPart = std::size_t{32} << 10;
constexpr std::size_t kPiecesReread = 16;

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

// Reads size bytes at offset in parts small enough to stay in the cache while visit goes over
// each (a callable taking a pointer, a size and the part's place from offset, and saying
// whether to go on), so that a check under way beside the packing holds little memory.
template <typename Visit>
bool readInParts(ReadableFile& archive, std::uint64_t offset, std::uint64_t size, Visit&& visit) {
    std::vector<unsigned char> part(
        static_cast<std::size_t>(std::min<std::uint64_t>(kCheckedPart, size)));
    for (std::uint64_t done = 0; done < size;) {
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(part.size(), size - done));
        if (!readWhole(archive, offset + done, part.data(), length) ||
            !visit(part.data(), length, done)) {
            return false;
        }
        done += length;
    }
    return true;
}

// Whether a piece read back has the checksum it was written with and deciphers to the bytes
// that were enciphered: those that the deflate proved, as it found where their stream ends, to
// give the source's piece by the rules every reader keeps.
bool pieceMatches(ReadableFile& archive, const AesKeys& keys, std::uint64_t cipherStart,
                  const PieceRecord& record, std::uint64_t offset) {
    AesCounterCipher cipher(keys);
    StreamDigest digest;
    std::uint32_t checksum = 0;
    bool read = readInParts(archive, cipherStart + offset, record.storedSize,
                            [&](unsigned char* data, std::size_t size, std::uint64_t at) {
                                checksum = checksumOf(data, size, checksum);
                                if (!cipher.apply(data, size, offset + at)) return false;
                                digest.update(data, size);
                                return true;
                            });
    return read && checksum == record.storedChecksum && digest.digest() == record.streamDigest;
}

// Whether the piece at offset in the archive still has the checksum it was written with.
bool checksumUnchanged(ReadableFile& archive, std::uint64_t offset, const PieceRecord& record) {
    std::uint32_t checksum = 0;
    bool read = readInParts(archive, offset, record.storedSize,
                            [&](const unsigned char* data, std::size_t size, std::uint64_t) {
                                checksum = checksumOf(data, size, checksum);
                                return true;
                            });
    return read && checksum == record.storedChecksum;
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

PieceChecks::PieceChecks(PendingFile& archive) : view_(std::move(archive.openReadBack().value)) {}

PieceChecks::~PieceChecks() {
    for (auto& check : pending_) check.wait();
}

void PieceChecks::start(WorkerPool& workers, const AesKeys& keys, std::uint64_t cipherStart,
                        const PieceRecord& record, std::uint64_t streamOffset) {
    pending_.push_back(
        workers.submit([view = view_.get(), &keys, cipherStart, record, streamOffset] {
            return view && pieceMatches(*view, keys, cipherStart, record, streamOffset);
        }));
}

bool PieceChecks::takeOldest() {
    bool matches = pending_.front().get();
    pending_.pop_front();
    return matches;
}

ArchiverOutcome checkWrittenArchive(PendingFile& archive, const std::string& archivePath,
                                    const WrittenEntry& written, PieceChecks& pieces,
                                    WorkerPool& workers,
                                    const std::function<void(std::uint64_t)>& progress) {
    auto mismatch = [&archivePath]() -> ArchiverOutcome {
        return {ArchiverExit::Failed, "the new archive " + archivePath + " does not match the file",
                ""};
    };
    auto view = archive.openReadBack();
    if (!view.ok()) return outcomeFromError(view.error, "cannot read back", archivePath);
    ReadableFile& readBack = *view.value;
    bool same = recordsMatch(readBack, archive.size(), archivePath, written) &&
                pieces.count() == written.pieces.size();
    // A piece found as written once it was written must not have changed since, by what was
    // written after it or by a file system that put it down wrong later.
    OrderedWindow<bool> rereads(workers, kPiecesReread);
    auto takeReread = [&] { same = rereads.takeOldest() && same; };
    std::uint64_t checkedBytes = 0;
    std::uint64_t streamSize = 0;
    for (const PieceRecord& record : written.pieces) {
        if (pieces.count() == 0) break;
        const bool vouched = pieces.takeOldest();
        rereads.submit([&readBack, &written, &record, vouched, streamSize] {
            return vouched ? checksumUnchanged(readBack, written.cipherStart + streamSize, record)
                           : pieceMatches(readBack, written.keys, written.cipherStart, record,
                                          streamSize);
        });
        checkedBytes += record.plainSize;
        streamSize += record.storedSize;
        while (rereads.full()) takeReread();
        if (progress) progress(checkedBytes);
    }
    while (!rereads.empty()) takeReread();
    std::array<unsigned char, kAesAuthenticationSize> stored{};
    if (!same ||
        !readWhole(readBack, written.cipherStart + streamSize, stored.data(), stored.size()) ||
        !sameSecretBytes(stored.data(), written.code.data(), stored.size())) {
        return mismatch();
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
