// Packing: pieces of the source are deflated on all cores, then enciphered, authenticated and
// written in order; the archive is read back and checked before it gets its name.
#include <array>
#include <deque>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "archiver/bounded_queue.h"
#include "archiver/deflate_engine.h"
#include "archiver/output_file.h"
#include "archiver/piece_buffers.h"
#include "archiver/safe_file_codec.h"
#include "archiver/source_file.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"
#include "archiver/worker_pool.h"
#include "archiver/zip_layout.h"
#include "platform/host_path.h"

namespace brennik {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;
constexpr std::size_t kPiecesInFlight = 16;
constexpr std::uint8_t kStrength = 3;  // AES-256
constexpr std::uint64_t kZip32Limit = 0xFFFFFFFF;

using Digest = std::array<unsigned char, 32>;

// One piece of the source on its way into the archive.
struct Piece {
    std::vector<unsigned char> data;  // plain, then what is stored
    std::size_t plainSize = 0;
    Digest digest{};
    bool last = false;
    bool ok = true;
    bool enciphered = false;
};

// What the check after writing needs of each piece.
struct PieceRecord {
    std::uint64_t storedSize = 0;
    std::size_t plainSize = 0;
    Digest digest{};
    bool last = false;
};

Digest digestOf(const unsigned char* data, std::size_t size) {
    StreamDigest digest;
    digest.update(data, size);
    return digest.finish();
}

// Takes a piece's digest and deflates it; a stored piece, whose place in the stream is known
// from the start, is enciphered here too.
Piece preparePiece(Piece piece, bool deflating, std::uint64_t storedOffset, const AesKeys& keys,
                   PieceDeflater& deflater, PieceBuffers& buffers) {
    piece.plainSize = piece.data.size();
    piece.digest = digestOf(piece.data.data(), piece.data.size());
    if (deflating) {
        std::vector<unsigned char> deflated = buffers.take();
        piece.ok = deflater.deflate(piece.data.data(), piece.data.size(), piece.last, deflated);
        buffers.give(std::move(piece.data));
        piece.data = std::move(deflated);
    } else {
        AesCounterCipher cipher(keys);
        piece.ok = cipher.apply(piece.data.data(), piece.data.size(), storedOffset);
        piece.enciphered = true;
    }
    return piece;
}

// A deflater for each worker thread, kept for all its pieces.
PieceDeflater& threadDeflater() {
    thread_local PieceDeflater deflater;
    return deflater;
}

// Reads exactly size bytes of the archive being written.
bool readWhole(PendingFile& file, std::uint64_t offset, void* buffer, std::size_t size) {
    auto read = file.readAt(offset, buffer, size);
    return read.ok() && read.value == size;
}

class ArchiveFileReader final : public zip::ArchiveReader {
  public:
    explicit ArchiveFileReader(PendingFile& file) : file_(file) {}
    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        return readWhole(file_, offset, buffer, size);
    }

  private:
    PendingFile& file_;
};

// Whether deciphered stored bytes are the plain text that the record describes.
bool matchesRecord(const std::vector<unsigned char>& stored, const PieceRecord& record,
                   bool deflated) {
    if (!deflated) {
        return stored.size() == record.plainSize &&
               digestOf(stored.data(), stored.size()) == record.digest;
    }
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

// Deciphers one piece as read back and compares its plain text with the source's.
bool checkPiece(std::vector<unsigned char>& stored, const PieceRecord& record,
                std::uint64_t streamOffset, bool deflated, const AesKeys& keys) {
    AesCounterCipher cipher(keys);
    return cipher.apply(stored.data(), stored.size(), streamOffset) &&
           matchesRecord(stored, record, deflated);
}
// Bytes on their way to their place in the archive.
struct Placed {
    std::vector<unsigned char> data;
    std::uint64_t offset = 0;
};

class Packer {
  public:
    Packer(FileSystem& fs, const std::string& sourcePath, const std::string& entryName,
           const std::string& archivePath, const std::string& password,
           const ProgressSink& progress)
        : fs_(fs),
          source_(fs, sourcePath),
          folder_(hostParentFolder(archivePath)),
          entryName_(entryName),
          archivePath_(archivePath),
          password_(password),
          progress_(progress),
          pool_(WorkerPool::threadsForThisMachine()) {}

    ArchiverOutcome run() {
        // What no extract would accept is not written: a lock must not make what no unlock
        // can open.
        if (!zip::isPlainFileName(entryName_)) {
            return {ArchiverExit::NotASafeFile,
                    "a safe file cannot hold " + entryName_ +
                        ": its name holds a control character or a backslash, or is too long",
                    ""};
        }
        ArchiverOutcome outcome = source_.open();
        if (outcome.ok()) outcome = begin();
        if (outcome.ok()) outcome = packPieces();
        if (outcome.ok()) outcome = source_.checkUnchanged(plainBytes_);
        if (outcome.ok()) outcome = end();
        if (outcome.ok()) outcome = flushAndCheck();
        if (outcome.ok()) outcome = commitOutput(fs_, *archive_, folder_, archivePath_);
        return outcome;
    }

  private:
    ArchiverOutcome begin() {
        removeStaleTemporaries(fs_, folder_);
        ArchiverOutcome outcome = openOutput(fs_, folder_, hostBaseName(archivePath_),
                                             TemporaryKind::Archive, archive_);
        if (!outcome.ok()) return outcome;
        entry_.name = entryName_;
        entry_.modified = source_.modified();
        zip::setDosTime(entry_, source_.modified());
        entry_.externalAttributes = (zip::kUnixRegularFile | source_.permissions()) << 16;
        entry_.aes = zip::AesField{};
        // Room in the header for large sizes, with a margin for what deflate may add.
        zip64_ = source_.size() + source_.size() / 32 + (kPieceSize << 1) >= kZip32Limit;
        std::uint64_t headerSize = zip::encodeLocalHeader(entry_, zip64_).size();

        salt_ = freshSalt(kStrength);
        if (salt_.empty() || !deriveAesKeys(password_, salt_.data(), kStrength, keys_)) {
            return {ArchiverExit::Failed, "no key could be made for " + archivePath_, ""};
        }
        cipher_ = std::make_unique<AesCounterCipher>(keys_);
        authenticator_ = std::make_unique<AesAuthenticator>(keys_);
        std::vector<unsigned char> head(salt_);
        head.insert(head.end(), keys_.verifier.begin(), keys_.verifier.end());
        cipherStart_ = headerSize + head.size();
        return write(head.data(), head.size(), headerSize);
    }

    ArchiverOutcome write(const void* data, std::size_t size, std::uint64_t offset) {
        ErrorNumber error = archive_->writeAt(data, size, offset);
        if (failed(error)) return outcomeFromError(error, "cannot write", archivePath_);
        return ArchiverOutcome::success();
    }

    // The next piece of the source; the last one is the first that reaches its end.
    ArchiverOutcome readPiece(Piece& piece) {
        ArchiverOutcome outcome;
        piece.data = buffers_.take();
        piece.data.resize(kPieceSize);
        long long n = source_.read(piece.data.data(), kPieceSize, outcome);
        if (n < 0) return outcome;
        piece.data.resize(static_cast<std::size_t>(n));
        plainBytes_ += static_cast<std::uint64_t>(n);
        return outcome;
    }

    std::future<Piece> submit(Piece piece) {
        bool deflating = deflating_;
        std::uint64_t storedOffset = submittedBytes_;
        submittedBytes_ += piece.data.size();
        return pool_.submit([piece = std::move(piece), deflating, storedOffset, this]() mutable {
            return preparePiece(std::move(piece), deflating, storedOffset, keys_, threadDeflater(),
                                buffers_);
        });
    }

    // Writes what store() hands over, on its own thread, and has the system start putting it
    // on the disk at once, so that the flush at the end has little left to wait for.
    void writeAll(BoundedQueue<Placed>& queue) {
        while (auto placed = queue.pop()) {
            written_ = write(placed->data.data(), placed->data.size(), placed->offset);
            if (!written_.ok()) {
                queue.abandon();
                return;
            }
            archive_->startWriteBack(placed->offset, placed->data.size());
            buffers_.give(std::move(placed->data));
        }
    }

    ArchiverOutcome packPieces() {
        BoundedQueue<Placed> toWrite(kPiecesInFlight / 2);
        std::thread writer([&] { writeAll(toWrite); });
        writeQueue_ = &toWrite;
        Piece next;
        ArchiverOutcome outcome = readPiece(next);
        std::deque<std::future<Piece>> inFlight;
        bool first = true;
        while (outcome.ok()) {
            Piece piece = std::exchange(next, Piece{});
            piece.last = piece.data.size() < kPieceSize;
            if (!piece.last) {
                outcome = readPiece(next);
                if (!outcome.ok()) break;
                piece.last = next.data.empty();
            }
            bool last = piece.last;
            if (first) {
                first = false;
                outcome = storeFirst(std::move(piece));
            } else {
                inFlight.push_back(submit(std::move(piece)));
            }
            while (outcome.ok() &&
                   (inFlight.size() >= kPiecesInFlight || (last && !inFlight.empty()))) {
                outcome = store(inFlight.front().get());
                inFlight.pop_front();
            }
            if (last) break;
        }
        for (auto& pending : inFlight) pending.wait();
        toWrite.end();
        writer.join();
        writeQueue_ = nullptr;
        if (outcome.ok()) outcome = written_;
        return outcome;
    }

    // The first piece tells whether the data shrinks at all; if not, the entry is stored.
    ArchiverOutcome storeFirst(Piece piece) {
        std::vector<unsigned char> deflated = buffers_.take();
        bool ok =
            threadDeflater().deflate(piece.data.data(), piece.data.size(), piece.last, deflated);
        deflating_ = ok && !piece.data.empty() && deflated.size() * 100 < piece.data.size() * 97;
        entry_.aes->method = deflating_ ? zip::kMethodDeflated : zip::kMethodStored;
        piece.plainSize = piece.data.size();
        submittedBytes_ = piece.plainSize;
        piece.digest = digestOf(piece.data.data(), piece.data.size());
        if (deflating_) std::swap(piece.data, deflated);
        buffers_.give(std::move(deflated));
        return store(std::move(piece));
    }

    ArchiverOutcome store(Piece piece) {
        if (!piece.ok) return {ArchiverExit::Failed, "the file could not be packed", ""};
        if (!piece.enciphered &&
            !cipher_->apply(piece.data.data(), piece.data.size(), cipherBytes_)) {
            return {ArchiverExit::Failed, "the file could not be enciphered", ""};
        }
        authenticator_->update(piece.data.data(), piece.data.size());
        pieces_.push_back({piece.data.size(), piece.plainSize, piece.digest, piece.last});
        std::uint64_t offset = cipherStart_ + cipherBytes_;
        cipherBytes_ += piece.data.size();
        packedBytes_ += piece.plainSize;
        if (!writeQueue_->push({std::move(piece.data), offset})) return written_;
        if (progress_) progress_(packedBytes_, 2 * source_.size());
        return ArchiverOutcome::success();
    }

    ArchiverOutcome end() {
        auto code = authenticator_->finish();
        if (!code) return {ArchiverExit::Failed, "the file could not be authenticated", ""};
        code_ = *code;
        ArchiverOutcome outcome = write(code_.data(), code_.size(), cipherStart_ + cipherBytes_);
        if (!outcome.ok()) return outcome;
        entry_.plainSize = plainBytes_;
        entry_.storedSize = salt_.size() + kAesVerifierSize + cipherBytes_ + kAesAuthenticationSize;
        if (!zip64_ && (entry_.plainSize >= kZip32Limit || entry_.storedSize >= kZip32Limit)) {
            return {ArchiverExit::Failed, "the file grew past what its header has room for", ""};
        }
        std::string header = zip::encodeLocalHeader(entry_, zip64_);
        outcome = write(header.data(), header.size(), 0);
        if (!outcome.ok()) return outcome;
        std::uint64_t end = archive_->size();
        std::string directory = zip::encodeCentralDirectory(entry_, end);
        return write(directory.data(), directory.size(), end);
    }

    // The flush to the disk and the check run side by side; the archive counts when both
    // succeeded.
    ArchiverOutcome flushAndCheck() {
        ArchiverOutcome flushed;
        std::thread flusher([&] {
            ErrorNumber error = archive_->finish(0600, std::nullopt);
            if (failed(error)) flushed = outcomeFromError(error, "cannot write", archivePath_);
        });
        ArchiverOutcome checked = check();
        flusher.join();
        return flushed.ok() ? checked : flushed;
    }

    // Reads the archive back as the reader will, deciphers every piece and compares it with
    // the source's, and computes the authentication code anew over what was read.
    ArchiverOutcome check() {
        ArchiveFileReader reader(*archive_);
        zip::ParsedEntry parsed;
        ArchiverOutcome outcome =
            zip::parseSafeFile(reader, archive_->size(), archivePath_, parsed);
        if (!outcome.ok() || parsed.entry.name != entry_.name ||
            parsed.entry.plainSize != entry_.plainSize ||
            parsed.entry.storedSize != entry_.storedSize ||
            parsed.dataOffset + salt_.size() + kAesVerifierSize != cipherStart_) {
            return mismatch();
        }
        std::vector<unsigned char> head(salt_.size() + kAesVerifierSize);
        if (!readWhole(*archive_, parsed.dataOffset, head.data(), head.size()) ||
            !std::equal(salt_.begin(), salt_.end(), head.begin()) ||
            !std::equal(keys_.verifier.begin(), keys_.verifier.end(),
                        head.begin() + static_cast<std::ptrdiff_t>(salt_.size()))) {
            return mismatch();
        }
        // This thread reads and authenticates in order; the workers decipher and compare.
        AesAuthenticator authenticator(keys_);
        std::deque<std::future<bool>> inFlight;
        bool same = true;
        std::uint64_t offset = 0;
        std::uint64_t checkedBytes = 0;
        auto takeOldest = [&] {
            same = inFlight.front().get() && same;
            inFlight.pop_front();
            checkedBytes = std::min(checkedBytes + kPieceSize, source_.size());
            if (progress_) progress_(source_.size() + checkedBytes, 2 * source_.size());
        };
        for (const PieceRecord& record : pieces_) {
            std::vector<unsigned char> stored = buffers_.take();
            stored.resize(record.storedSize);
            if (!readWhole(*archive_, cipherStart_ + offset, stored.data(), stored.size())) {
                same = false;
                break;
            }
            authenticator.update(stored.data(), stored.size());
            inFlight.push_back(
                pool_.submit([stored = std::move(stored), &record, offset, this]() mutable {
                    bool matches = checkPiece(stored, record, offset, deflating_, keys_);
                    buffers_.give(std::move(stored));
                    return matches;
                }));
            offset += record.storedSize;
            while (same && inFlight.size() >= kPiecesInFlight) takeOldest();
            if (!same) break;
        }
        while (!inFlight.empty()) takeOldest();
        std::array<unsigned char, kAesAuthenticationSize> stored{};
        auto code = authenticator.finish();
        if (!same || !code || *code != code_ ||
            !readWhole(*archive_, cipherStart_ + offset, stored.data(), stored.size()) ||
            stored != code_) {
            return mismatch();
        }
        return ArchiverOutcome::success();
    }

    ArchiverOutcome mismatch() const {
        return {ArchiverExit::Failed,
                "the new archive " + archivePath_ + " does not match the file", ""};
    }

    FileSystem& fs_;
    SourceFile source_;
    std::string folder_;
    std::unique_ptr<PendingFile> archive_;
    std::string entryName_;
    std::string archivePath_;
    const std::string& password_;
    const ProgressSink& progress_;
    PieceBuffers buffers_;
    WorkerPool pool_;

    zip::EntryRecord entry_;
    bool zip64_ = false;
    bool deflating_ = true;
    std::vector<unsigned char> salt_;
    AesKeys keys_;
    std::unique_ptr<AesCounterCipher> cipher_;
    std::unique_ptr<AesAuthenticator> authenticator_;
    std::array<unsigned char, kAesAuthenticationSize> code_{};
    BoundedQueue<Placed>* writeQueue_ = nullptr;
    ArchiverOutcome written_;
    std::uint64_t cipherStart_ = 0;
    std::uint64_t cipherBytes_ = 0;
    std::uint64_t submittedBytes_ = 0;
    std::uint64_t plainBytes_ = 0;
    std::uint64_t packedBytes_ = 0;
    std::vector<PieceRecord> pieces_;
};

}  // namespace

ArchiverOutcome SafeFileCodec::pack(const std::string& sourcePath, const std::string& entryName,
                                    const std::string& archivePath, const std::string& password) {
    Packer packer(fs_, sourcePath, entryName, archivePath, password, progress_);
    return packer.run();
}

}  // namespace brennik
