// Packing, and the threads it runs on:
//
//   workers: read piece k+n, deflate it (stored blocks where it does not shrink), prove that
//            it gives the piece back, and digest what it deflated to
//        └──► the ordered window ──► main thread: gives piece k its place in the stream
//   workers: encipher piece k there ──► main thread: authenticates it in order
//        └──► writer thread: writes it, starts the write-back
//                 └──► workers: read piece k back, decipher and compare it (archive_check)
//
// Then a flusher thread syncs the archive while the main thread reads the records back, takes
// the pieces' checks and has the workers read each piece once more. Every piece's buffer comes
// from one pool of kBuffers' room, so memory stays flat for any size; each worker keeps one
// buffer more for its deflate.
#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "archiver/archive_check.h"
#include "archiver/bounded_queue.h"
#include "archiver/deflate_engine.h"
#include "archiver/ordered_window.h"
#include "archiver/output_file.h"
#include "archiver/piece_pool.h"
#include "archiver/placed_writer.h"
#include "archiver/safe_file_codec.h"
#include "archiver/source_file.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"
#include "archiver/worker_pool.h"
#include "archiver/zip_records.h"
#include "platform/files/host_path.h"

namespace brennik {

namespace {

constexpr std::size_t kPieceSize = zip::kWrittenPieceSize;
// Twice the workers of most machines: a piece that takes longer than the others holds up the
// order, and the others go on meanwhile.
constexpr std::size_t kPiecesDeflating = 28;
constexpr std::size_t kPiecesEnciphering = 3;
constexpr std::size_t kPiecesQueuedForWriting = 4;
// The room of 14 pieces deflating, both windows' others, the write queue, the piece being
// written and the one being authenticated. A piece deflated keeps only what it shrank to, so
// that more pieces than that are under way where they shrink; where they do not, the main
// thread takes the oldest piece on before it waits for room.
constexpr std::size_t kBuffers = 14 + kPiecesEnciphering + kPiecesQueuedForWriting + 2;
// A deflated piece at most this large keeps a buffer of its own size.
constexpr std::size_t kKeptPieceSize = kPieceSize / 8 * 7;
constexpr std::uint8_t kStrength = 3;  // AES-256
constexpr std::uint64_t kZip32Limit = 0xFFFFFFFF;
constexpr std::uint32_t kArchiveMode = 0600;

// Where a piece of the source has come on its way into the archive, or where it stopped.
enum class PieceStage { Planned, Deflated, Enciphered, ReadFailed, SourceChanged, Failed };

struct Piece {
    std::vector<unsigned char> data;  // plain, then what is stored, then enciphered
    std::uint64_t sourceOffset = 0;
    std::size_t plainSize = 0;
    std::uint64_t streamOffset = 0;  // where what is stored starts in the enciphered stream
    PieceDigest streamDigest{};      // of what it deflated to, before it is enciphered
    bool last = false;
    bool kept = false;  // data is a buffer of its own size (PiecePool::keepOnly)
    PieceStage stage = PieceStage::Planned;
    ErrorNumber readError = ErrorNumber::None;
};

// A deflater and a spare buffer for each worker thread, kept for all its pieces.
struct WorkerScratch {
    PieceDeflater deflater;
    std::vector<unsigned char> spare;
};

WorkerScratch& threadScratch() {
    thread_local WorkerScratch scratch;
    return scratch;
}

// Deflates the piece into the thread's spare buffer and keeps the result; the piece's own
// buffer becomes the spare.
void deflatePiece(Piece& piece) {
    WorkerScratch& scratch = threadScratch();
    bool ok =
        scratch.deflater.deflate(piece.data.data(), piece.data.size(), piece.last, scratch.spare);
    std::swap(piece.data, scratch.spare);
    piece.stage = ok ? PieceStage::Deflated : PieceStage::Failed;
}

// Reads the piece, deflates it and takes the digest of what it deflated to; what shrank keeps a
// buffer of its own size.
// The last piece asks for a byte more: a file that holds more than its size said has changed.
Piece preparePiece(Piece piece, SourceFile& source, PiecePool& buffers) {
    piece.data.resize(piece.plainSize + (piece.last ? 1 : 0));
    auto read = source.readAt(piece.sourceOffset, piece.data.data(), piece.data.size());
    if (!read.ok()) {
        piece.stage = PieceStage::ReadFailed;
        piece.readError = read.error;
        return piece;
    }
    if (read.value != piece.plainSize) {
        piece.stage = PieceStage::SourceChanged;
        return piece;
    }
    piece.data.resize(piece.plainSize);
    deflatePiece(piece);
    const std::size_t size = piece.data.size();
    piece.streamDigest = digestOf(piece.data.data(), size);
    if (piece.stage == PieceStage::Deflated && size <= kKeptPieceSize) {
        piece.data = buffers.keepOnly(std::move(piece.data), size);
        piece.kept = true;
    }
    return piece;
}

// Enciphers what is stored of the piece where it stands in the stream: the counter mode needs
// nothing of the pieces before it but their size.
Piece encipherPiece(Piece piece, const AesKeys& keys) {
    AesCounterCipher cipher(keys);
    bool ok = cipher.apply(piece.data.data(), piece.data.size(), piece.streamOffset);
    piece.stage = ok ? PieceStage::Enciphered : PieceStage::Failed;
    return piece;
}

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
          workers_(WorkerPool::threadsForThisMachine()) {}

    ArchiverOutcome run() {
        // What no extract would accept is not written: a lock must not make what no unlock
        // can open.
        if (!zip::isPlainFileName(entryName_)) {
            return {ArchiverExit::NotASafeFile,
                    "a safe file cannot hold " + entryName_ +
                        ": its name holds a control character or a backslash, or is too long",
                    ""};
        }
        if (!entryIsNamedAfter(entryName_, archivePath_)) {
            return {
                ArchiverExit::NotASafeFile,
                hostBaseName(archivePath_) + " cannot hold " + entryName_ + ": " + kEntryNameRule,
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
        ArchiverOutcome outcome =
            openOutput(fs_, folder_, hostBaseName(archivePath_), TemporaryKind::Archive, archive_);
        if (!outcome.ok()) return outcome;
        entry_.name = entryName_;
        entry_.modified = source_.modified();
        zip::setDosTime(entry_, source_.modified());
        entry_.externalAttributes = (zip::kUnixRegularFile | source_.permissions()) << 16;
        entry_.aes = zip::AesField{};  // deflated: pieces that do not shrink are stored blocks
        // Room in the header for large sizes, with a margin for what deflate may add.
        zip64_ = source_.size() + source_.size() / 32 + (kPieceSize << 1) >= kZip32Limit;
        std::uint64_t headerSize = zip::encodeLocalHeader(entry_, zip64_).size();

        salt_ = freshSalt(kStrength);
        if (salt_.empty() || !deriveAesKeys(password_, salt_.data(), kStrength, keys_)) {
            return {ArchiverExit::Failed, "no key could be made for " + archivePath_, ""};
        }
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

    // The pieces the source is cut into: one, empty, for an empty file.
    std::uint64_t pieceCount() const {
        return std::max<std::uint64_t>(1, (source_.size() + kPieceSize - 1) / kPieceSize);
    }

    void submitRead(OrderedWindow<Piece>& window, std::uint64_t k) {
        Piece piece;
        piece.data = buffers_.take();
        piece.sourceOffset = k * kPieceSize;
        piece.last = k + 1 == pieceCount();
        piece.plainSize = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceSize, source_.size() - piece.sourceOffset));
        window.submit([piece = std::move(piece), this]() mutable {
            return preparePiece(std::move(piece), source_, buffers_);
        });
    }

    // Each piece's check starts on the workers once it is written, so that the checks fill the
    // time the workers would wait on the packing's order and end soon after the last write.
    ArchiverOutcome packPieces() {
        BoundedQueue<Placed> toWrite(kPiecesQueuedForWriting);
        ErrorNumber written = ErrorNumber::None;
        pieces_.resize(static_cast<std::size_t>(pieceCount()));
        pieceChecks_ = std::make_unique<PieceChecks>(*archive_);
        std::thread writer([&] {
            std::size_t next = 0;
            written = writePlaced(toWrite, *archive_, buffers_, ZeroRuns::Written,
                                  [&](const Placed& placed, std::uint32_t checksum) {
                                      PieceRecord& record = pieces_[next++];
                                      record.storedChecksum = checksum;
                                      pieceChecks_->start(workers_, keys_, cipherStart_, record,
                                                          placed.offset - cipherStart_);
                                  });
        });
        ArchiverOutcome outcome = packInOrder(toWrite);
        toWrite.end();
        writer.join();
        // A writer that stopped made the packing stop: its error is the one to say.
        if (failed(written)) return outcomeFromError(written, "cannot write", archivePath_);
        if (outcome.ok() && pieceChecks_->count() != pieces_.size()) {
            return {ArchiverExit::Failed, "the archive could not be written", ""};
        }
        return outcome;
    }

    // Pieces go through the two windows in order; enciphering goes ahead of the reads queued,
    // since this thread waits on it.
    ArchiverOutcome packInOrder(BoundedQueue<Placed>& toWrite) {
        OrderedWindow<Piece> deflating(workers_, kPiecesDeflating);
        OrderedWindow<Piece> enciphering(workers_, kPiecesEnciphering, JobPlace::Ahead);
        ArchiverOutcome outcome;
        for (std::uint64_t k = 0; outcome.ok() && k < pieceCount(); ++k) {
            submitRead(deflating, k);
            while (outcome.ok() && !deflating.empty() &&
                   (deflating.full() || !buffers_.hasRoom())) {
                outcome = placeInStream(deflating.takeOldest(), enciphering, toWrite);
            }
        }
        while (outcome.ok() && !deflating.empty()) {
            outcome = placeInStream(deflating.takeOldest(), enciphering, toWrite);
        }
        while (outcome.ok() && !enciphering.empty()) {
            outcome = store(enciphering.takeOldest(), toWrite);
        }
        return outcome;
    }

    ArchiverOutcome placeInStream(Piece piece, OrderedWindow<Piece>& enciphering,
                                  BoundedQueue<Placed>& toWrite) {
        if (piece.stage != PieceStage::Deflated) return stopAt(std::move(piece));
        piece.streamOffset = streamSize_;
        streamSize_ += piece.data.size();
        enciphering.submit([piece = std::move(piece), this]() mutable {
            return encipherPiece(std::move(piece), keys_);
        });
        ArchiverOutcome outcome;
        while (outcome.ok() && enciphering.full()) {
            outcome = store(enciphering.takeOldest(), toWrite);
        }
        return outcome;
    }

    // What a piece that stopped on its way tells the user.
    ArchiverOutcome stopAt(Piece piece) {
        buffers_.give(std::move(piece.data), piece.kept);
        switch (piece.stage) {
            case PieceStage::ReadFailed:
                return source_.readFailed(piece.readError);
            case PieceStage::SourceChanged:
                return source_.changed();
            default:
                return {ArchiverExit::Failed, "the file could not be packed", ""};
        }
    }

    ArchiverOutcome store(Piece piece, BoundedQueue<Placed>& toWrite) {
        if (piece.stage != PieceStage::Enciphered) return stopAt(std::move(piece));
        authenticator_->update(piece.data.data(), piece.data.size());
        // Before the piece goes to the writer, which reads its record once it is written.
        pieces_[storedPieces_++] = {piece.data.size(), piece.plainSize, piece.streamDigest, 0};
        plainBytes_ += piece.plainSize;
        if (!toWrite.push({std::move(piece.data), cipherStart_ + piece.streamOffset, piece.kept})) {
            return {ArchiverExit::Failed, "the archive could not be written", ""};
        }
        if (progress_) progress_(plainBytes_, 2 * source_.size());
        return ArchiverOutcome::success();
    }

    ArchiverOutcome end() {
        auto code = authenticator_->finish();
        if (!code) return {ArchiverExit::Failed, "the file could not be authenticated", ""};
        code_ = *code;
        ArchiverOutcome outcome = write(code_.data(), code_.size(), cipherStart_ + streamSize_);
        if (!outcome.ok()) return outcome;
        entry_.plainSize = plainBytes_;
        entry_.storedSize = salt_.size() + kAesVerifierSize + streamSize_ + kAesAuthenticationSize;
        if (!zip64_ && (entry_.plainSize >= kZip32Limit || entry_.storedSize >= kZip32Limit)) {
            return {ArchiverExit::Failed, "the file grew past what its header has room for", ""};
        }
        entry_.pieces = pieceHint();
        header_ = zip::encodeLocalHeader(entry_, zip64_);
        outcome = write(header_.data(), header_.size(), 0);
        if (!outcome.ok()) return outcome;
        directoryAt_ = archive_->size();
        directory_ = zip::encodeCentralDirectory(entry_, directoryAt_);
        return write(directory_.data(), directory_.size(), directoryAt_);
    }

    // Where an extract may cut the stream to inflate its pieces side by side: every piece ends on
    // a flush. Neighbours are taken together where there are more than a hint can name.
    zip::PieceHint pieceHint() const {
        zip::PieceHint hint;
        hint.plainSize = static_cast<std::uint32_t>(zip::hintedPieceSize(plainBytes_));
        const std::size_t together = hint.plainSize / kPieceSize;
        for (std::size_t i = 0; i < pieces_.size(); i += together) {
            std::uint64_t stored = 0;
            for (std::size_t j = i; j < std::min(i + together, pieces_.size()); ++j) {
                stored += pieces_[j].storedSize;
            }
            hint.storedSizes.push_back(static_cast<std::uint32_t>(stored));
        }
        return hint;
    }

    // The flush to the disk and the check run side by side; the archive counts when both
    // succeeded.
    ArchiverOutcome flushAndCheck() {
        ArchiverOutcome flushed;
        std::thread flusher([&] {
            ErrorNumber error = archive_->finish(kArchiveMode, std::nullopt);
            if (failed(error)) flushed = outcomeFromError(error, "cannot write", archivePath_);
        });
        WrittenEntry written{entry_, header_, salt_,      keys_,       cipherStart_,
                             code_,  pieces_, directory_, directoryAt_};
        ArchiverOutcome checked = checkWrittenArchive(
            *archive_, archivePath_, written, *pieceChecks_, workers_, [this](std::uint64_t done) {
                if (progress_) progress_(source_.size() + done, 2 * source_.size());
            });
        flusher.join();
        return flushed.ok() ? checked : flushed;
    }

    FileSystem& fs_;
    SourceFile source_;
    std::string folder_;
    std::unique_ptr<PendingFile> archive_;
    std::string entryName_;
    std::string archivePath_;
    const std::string& password_;
    const ProgressSink& progress_;
    PiecePool buffers_{kBuffers, kPieceSize};
    WorkerPool workers_;

    zip::EntryRecord entry_;
    std::string header_;
    std::string directory_;
    std::uint64_t directoryAt_ = 0;
    bool zip64_ = false;
    std::vector<unsigned char> salt_;
    AesKeys keys_;
    std::unique_ptr<AesAuthenticator> authenticator_;
    std::array<unsigned char, kAesAuthenticationSize> code_{};
    std::uint64_t cipherStart_ = 0;
    std::uint64_t streamSize_ = 0;  // of the enciphered stream placed so far
    std::uint64_t plainBytes_ = 0;
    std::vector<PieceRecord> pieces_;  // one for each piece, filled as each is stored
    std::size_t storedPieces_ = 0;
    // Last, so that the checks still under way end before what they read goes.
    std::unique_ptr<PieceChecks> pieceChecks_;
};

}  // namespace

ArchiverOutcome SafeFileCodec::pack(const std::string& sourcePath, const std::string& entryName,
                                    const std::string& archivePath, const std::string& password) {
    Packer packer(fs_, sourcePath, entryName, archivePath, password, progress_);
    return packer.run();
}

}  // namespace brennik
