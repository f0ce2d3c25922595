#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brennik {

// Where a deflate stream's last block begins, and the bit right after its end-of-block code
// (before the padding to a byte).
struct LastBlock {
    std::uint64_t header = 0;
    std::uint64_t end = 0;
};

// Walks the stream's blocks by their codes, without producing a byte of what they hold: the
// last block, or nothing when the data is no deflate stream or does not end in its last byte.
std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t size);

}  // namespace brennik
