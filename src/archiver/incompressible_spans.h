#pragma once

#include <cstddef>

namespace brennik {

// A piece is judged in spans of 64 KiB: one whose every span holds bytes spread evenly over all
// 256 values (compressed or enciphered bytes) cannot shrink and is stored at the cost of a copy;
// any other is deflated whole, and deflate itself stores the blocks of it that do not shrink,
// wherever in the piece they stand.
inline constexpr std::size_t kJudgedSpan = std::size_t{64} << 10;

// Whether a sample of the bytes is spread so evenly over the 256 values that no Huffman code
// saves anything on them: Pearson's chi-square of the sample's counts against an even spread is
// 255 on average for random bytes, whatever the sample's size, and in the thousands for text
// and code.
bool looksEvenlySpread(const unsigned char* data, std::size_t size);

// Whether a span of the piece may shrink; a piece shorter than a span always may, and a last
// span shorter than the others is not judged.
bool mayShrink(const unsigned char* data, std::size_t size);

}  // namespace brennik
