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
};

// How a writer puts down what is all zeros: an archive writes every byte; a restored file leaves
// a hole for each write of zeros of 64 KiB or more, as cp does, so a sparse image stays sparse.
enum class ZeroRuns { Written, LeftAsHoles };

inline constexpr std::size_t kSmallestHole = std::size_t{64} << 10;

inline bool allZero(const unsigned char* data, std::size_t size) {
    return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

// Writes data at offset and starts putting it on the disk, or leaves it as zeros where it is a
// run of zeros that zeros leaves as a hole.
inline ErrorNumber placeAt(PendingFile& file, const unsigned char* data, std::size_t size,
                           std::uint64_t offset, ZeroRuns zeros) {
    if (zeros == ZeroRuns::LeftAsHoles && size >= kSmallestHole && allZero(data, size)) {
        return file.leaveZerosAt(offset, size);
    }
    ErrorNumber error = file.writeAt(data, size, offset);
    if (!failed(error)) file.startWriteBack(offset, size);
    return error;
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
        buffers.give(std::move(placed->data));
    }
    return ErrorNumber::None;
}

}  // namespace brennik
