#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "archiver/bounded_queue.h"
#include "archiver/piece_pool.h"
#include "archiver/stream_digest.h"
#include "platform/files/file_system.h"

namespace brennik {

// Bytes on their way to their place in a pending file.
struct Placed {
    std::vector<unsigned char> data;
    std::uint64_t offset = 0;
    bool kept = false;  // a buffer of its own size (PiecePool::keepOnly)
};

// How a writer puts down what is all zeros: an archive writes every byte; a restored file leaves
// a hole for each block of zeros that it writes, as cp --sparse=always does, so a sparse image
// stays as sparse as it was.
enum class ZeroRuns { Written, LeftAsHoles };

// The blocks of the file systems that make holes (ext4, xfs, btrfs) are 4 KiB.
inline constexpr std::size_t kHoleBlock = std::size_t{4} << 10;

inline bool allZero(const unsigned char* data, std::size_t size) {
    return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

// Writes data at offset and starts putting it on the disk.
inline ErrorNumber writeRun(PendingFile& file, const unsigned char* data, std::size_t size,
                            std::uint64_t offset) {
    ErrorNumber error = file.writeAt(data, size, offset);
    if (!failed(error)) file.startWriteBack(offset, size);
    return error;
}

// Writes data at offset; where zeros leaves holes, the part of each block of the file that data
// covers is left unwritten where it is all zeros (a block that later data fills in is then
// written, the file's end made by finish), and written else. Runs of written blocks go down in
// one write.
inline ErrorNumber placeAt(PendingFile& file, const unsigned char* data, std::size_t size,
                           std::uint64_t offset, ZeroRuns zeros) {
    if (zeros == ZeroRuns::Written) return writeRun(file, data, size, offset);
    std::size_t runStart = 0;
    bool runIsHole = false;
    auto putDownRunTo = [&](std::size_t end) {
        return runIsHole ? file.leaveZerosAt(offset + runStart, end - runStart)
                         : writeRun(file, data + runStart, end - runStart, offset + runStart);
    };
    for (std::size_t at = 0; at < size;) {
        const std::uint64_t blockEnd = (offset + at) / kHoleBlock * kHoleBlock + kHoleBlock;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockEnd - offset - at, size - at));
        const bool hole = allZero(data + at, length);
        if (at > runStart && hole != runIsHole) {
            ErrorNumber error = putDownRunTo(at);
            if (failed(error)) return error;
            runStart = at;
        }
        runIsHole = hole;
        at += length;
    }
    return size == runStart ? ErrorNumber::None : putDownRunTo(size);
}

// Told of each piece once it is written, with the checksum of the bytes handed over.
using PlacedWritten = std::function<void(const Placed& placed, std::uint32_t checksum)>;

// The writer thread's work: writes what the queue hands over until it ends, has the system
// start putting each on the disk at once (so the flush at the end has little left to wait
// for), and gives each buffer back to the pool. Where written is given, it takes the checksum
// of each piece, off the thread that fills the queue, and tells written once the piece is
// written. At the first error it abandons the queue and returns that error; None once all was
// written.
inline ErrorNumber writePlaced(BoundedQueue<Placed>& queue, PendingFile& file, PiecePool& buffers,
                               ZeroRuns zeros, const PlacedWritten& written = {}) {
    while (auto placed = queue.pop()) {
        const std::uint32_t checksum =
            written ? checksumOf(placed->data.data(), placed->data.size()) : 0;
        ErrorNumber error =
            placeAt(file, placed->data.data(), placed->data.size(), placed->offset, zeros);
        if (failed(error)) {
            queue.abandon();
            return error;
        }
        if (written) written(*placed, checksum);
        buffers.give(std::move(placed->data), placed->kept);
    }
    return ErrorNumber::None;
}

}  // namespace brennik
