// Extracting in pieces, and the threads it runs on:
//
//   main thread: reads piece k+n, authenticates it ──► workers: decipher and inflate it
//        ▲                                                      │
//        └──── piece k, in order ◄──── the ordered window ◄─────┘
//   main thread: checks the CRC ──► writer thread: writes, starts the write-back
#include "archiver/piece_unpacker.h"

#include <zlib.h>

#include <algorithm>
#include <thread>

#include "archiver/bounded_queue.h"
#include "archiver/deflate_engine.h"
#include "archiver/ordered_window.h"
#include "archiver/piece_pool.h"
#include "archiver/placed_writer.h"
#include "archiver/worker_pool.h"

namespace brennik {

namespace {

// The plain bytes of the pieces under way at once, whatever a hint says: with the write queue
// of half as many and each worker's spare, an extract stays within its memory goal.
constexpr std::uint64_t kWindowBytes = std::uint64_t{16} << 20;
// Smaller pieces would fill the window with more pieces than is worth their overhead.
constexpr std::uint64_t kSmallestPiece = std::uint64_t{64} << 10;

// How many pieces of pieceSize plain bytes the window holds.
std::size_t piecesInWindow(std::uint64_t pieceSize) {
    return static_cast<std::size_t>(kWindowBytes / pieceSize);
}

struct InflatedPiece {
    std::vector<unsigned char> data;
    bool ok = false;
};

// A spare buffer for each worker: a piece's inflated bytes go into it, and the piece's own
// buffer becomes the spare.
std::vector<unsigned char>& threadSpare() {
    thread_local std::vector<unsigned char> spare;
    return spare;
}

InflatedPiece decipherAndInflate(std::vector<unsigned char> stored, std::uint64_t offset, bool last,
                                 std::size_t capacity, const AesKeys& keys) {
    AesCounterCipher cipher(keys);
    InflatedPiece piece;
    std::vector<unsigned char>& spare = threadSpare();
    piece.ok = cipher.apply(stored.data(), stored.size(), offset) &&
               inflatePiece(stored.data(), stored.size(), last, capacity, spare);
    piece.data = std::move(spare);
    spare = std::move(stored);
    return piece;
}

class PieceExtract {
  public:
    PieceExtract(const PiecedEntry& entry, PendingFile& target,
                 const std::function<void(std::uint64_t)>& progress)
        : entry_(entry),
          target_(target),
          progress_(progress),
          window_(piecesInWindow(entry.hint.plainSize)),
          queuedForWriting_(std::max<std::size_t>(1, window_ / 2)),
          // The window, the write queue, the piece being written and the one being read.
          buffers_(window_ + queuedForWriting_ + 2),
          // No more workers than pieces under way: each keeps a spare buffer.
          workers_(static_cast<unsigned>(
              std::min<std::size_t>(WorkerPool::threadsForThisMachine(), window_))) {}

    PiecesResult run() {
        BoundedQueue<Placed> toWrite(queuedForWriting_);
        std::thread writer(
            [&] { written_ = writePlaced(toWrite, target_, buffers_, ZeroRuns::LeftAsHoles); });
        PiecesResult result = readInOrder(toWrite);
        toWrite.end();
        writer.join();
        if (failed(written_)) {
            return {PiecesEnd::Failed,
                    outcomeFromError(written_, "cannot write", entry_.targetPath)};
        }
        return result;
    }

  private:
    std::size_t plainSizeOf(std::size_t index) const {
        std::uint64_t before = std::uint64_t{entry_.hint.plainSize} * index;
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(entry_.hint.plainSize, entry_.plainSize - before));
    }

    // The oldest piece, in order: checked, counted and handed to the writer.
    bool takeOldest(OrderedWindow<InflatedPiece>& window, BoundedQueue<Placed>& toWrite) {
        InflatedPiece piece = window.takeOldest();
        if (!piece.ok || piece.data.size() != plainSizeOf(taken_)) return false;
        if (entry_.checkCrc) crc_ = crc32_z(crc_, piece.data.data(), piece.data.size());
        std::uint64_t offset = plainDone_;
        plainDone_ += piece.data.size();
        ++taken_;
        if (progress_) progress_(plainDone_);
        // A writer that stopped has its error in written_, which the end reports.
        writerStopped_ = !toWrite.push({std::move(piece.data), offset});
        return !writerStopped_;
    }

    PiecesResult readInOrder(BoundedQueue<Placed>& toWrite) {
        OrderedWindow<InflatedPiece> window(workers_, window_);
        AesAuthenticator authenticator(entry_.keys);
        const auto& sizes = entry_.hint.storedSizes;
        std::uint64_t offset = 0;
        bool inOrder = true;
        for (std::size_t k = 0; k < sizes.size() && inOrder; ++k) {
            std::vector<unsigned char> stored = buffers_.take();
            stored.resize(sizes[k]);
            if (!entry_.archive.read(entry_.cipherStart + offset, stored.data(), stored.size())) {
                buffers_.give(std::move(stored));
                return {PiecesEnd::Failed,
                        {ArchiverExit::DamagedArchive, entry_.archivePath + " cannot be read", ""}};
            }
            authenticator.update(stored.data(), stored.size());
            const bool last = k + 1 == sizes.size();
            window.submit([stored = std::move(stored), offset, last, capacity = plainSizeOf(k),
                           &keys = entry_.keys]() mutable {
                return decipherAndInflate(std::move(stored), offset, last, capacity, keys);
            });
            offset += sizes[k];
            while (inOrder && window.full()) inOrder = takeOldest(window, toWrite);
        }
        while (inOrder && !window.empty()) inOrder = takeOldest(window, toWrite);
        if (writerStopped_) return {PiecesEnd::Failed, {}};
        if (!inOrder) return {PiecesEnd::HintWrong, {}};
        return checkEnd(authenticator);
    }

    PiecesResult checkEnd(AesAuthenticator& authenticator) {
        std::array<unsigned char, kAesAuthenticationSize> stored{};
        auto code = authenticator.finish();
        bool authentic = code &&
                         entry_.archive.read(entry_.cipherStart + entry_.cipherSize, stored.data(),
                                             stored.size()) &&
                         sameSecretBytes(code->data(), stored.data(), stored.size());
        if (!authentic) {
            return {PiecesEnd::Failed,
                    {ArchiverExit::DamagedArchive,
                     entry_.archivePath +
                         " is damaged: its content does not match its authentication code",
                     ""}};
        }
        if (plainDone_ != entry_.plainSize) return {PiecesEnd::HintWrong, {}};
        if (entry_.checkCrc && static_cast<std::uint32_t>(crc_) != entry_.crc) {
            return {
                PiecesEnd::Failed,
                {ArchiverExit::DamagedArchive, entry_.archivePath + " is damaged: wrong CRC", ""}};
        }
        return {PiecesEnd::Done, ArchiverOutcome::success()};
    }

    const PiecedEntry& entry_;
    PendingFile& target_;
    const std::function<void(std::uint64_t)>& progress_;
    const std::size_t window_;
    const std::size_t queuedForWriting_;
    PiecePool buffers_;
    WorkerPool workers_;
    ErrorNumber written_ = ErrorNumber::None;  // the writer's, read once it has ended
    bool writerStopped_ = false;
    std::uint64_t plainDone_ = 0;
    std::size_t taken_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

}  // namespace

bool hintFits(const zip::PieceHint& hint, std::uint64_t cipherSize, std::uint64_t plainSize) {
    // Pieces of any size another add may choose, none larger than the ones this add writes for
    // an entry of this size: the memory of an extract is bounded by that, not by what an edited
    // hint asks for.
    if (hint.storedSizes.empty() || hint.plainSize < kSmallestPiece ||
        hint.plainSize > zip::hintedPieceSize(plainSize)) {
        return false;
    }
    // As many pieces as the plain size needs, the last one not empty unless all is.
    std::uint64_t pieces = plainSize == 0 ? 1 : (plainSize + hint.plainSize - 1) / hint.plainSize;
    if (pieces != hint.storedSizes.size()) return false;
    std::uint64_t total = 0;
    for (std::uint32_t size : hint.storedSizes) {
        if (size > hint.plainSize + hint.plainSize / 8 + 1024) return false;
        total += size;
    }
    return total == cipherSize;
}

PiecesResult unpackPieces(const PiecedEntry& entry, PendingFile& target,
                          const std::function<void(std::uint64_t)>& progress) {
    PieceExtract extract(entry, target, progress);
    return extract.run();
}

}  // namespace brennik
