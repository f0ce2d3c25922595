#pragma once

#include <cstdint>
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

// The writer thread's work: writes what the queue hands over until it ends, has the system
// start putting each on the disk at once (so the flush at the end has little left to wait
// for), and gives each buffer back to the pool. Where checksums is given, it appends the
// checksum of each piece in order, off the thread that fills the queue. At the first error it
// abandons the queue and returns that error; None once all was written.
inline ErrorNumber writePlaced(BoundedQueue<Placed>& queue, PendingFile& file, PiecePool& buffers,
                               std::vector<std::uint32_t>* checksums = nullptr) {
    while (auto placed = queue.pop()) {
        if (checksums) checksums->push_back(checksumOf(placed->data.data(), placed->data.size()));
        ErrorNumber error = file.writeAt(placed->data.data(), placed->data.size(), placed->offset);
        if (failed(error)) {
            queue.abandon();
            return error;
        }
        file.startWriteBack(placed->offset, placed->data.size());
        buffers.give(std::move(placed->data));
    }
    return ErrorNumber::None;
}

}  // namespace brennik
