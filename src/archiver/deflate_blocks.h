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

// Walks the stream's blocks by their codes and matches each literal, copy and stored byte
// against plain, without producing a byte: the last block where the stream inflates to exactly
// plain, from an empty window, by the rules every reader keeps, and ends in its last byte; else
// nothing. So the walk that finds where a piece's stream ends also proves that it gives the
// piece.
std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t size,
                                       const unsigned char* plain, std::size_t plainSize);

}  // namespace brennik
