#pragma once

#include <cstddef>

namespace brennik {

// A piece is judged in spans of 64 KiB: one whose every span holds bytes spread evenly over all
// 256 values (compressed or enciphered bytes) cannot shrink and is stored at the cost of a copy;
// any other is deflated whole, and deflate itself stores the blocks of it that do not shrink,
// wherever in the piece they stand.
inline constexpr std::size_t kJudgedSpan = std::size_t{64} << 10;

// Whether a span of the piece may shrink: whether a sample of its bytes is spread less evenly
// over the 256 values than random bytes are. A piece shorter than a span always may, and a
// last span shorter than the others is not judged.
bool mayShrink(const unsigned char* data, std::size_t size);

}  // namespace brennik
