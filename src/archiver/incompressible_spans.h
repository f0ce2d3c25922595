#pragma once

#include <cstddef>
#include <vector>

namespace brennik {

// A piece is judged in spans of 64 KiB: what deflate cannot shrink (compressed or enciphered
// bytes, as inside a tar of compressed files) goes in stored blocks at the cost of a copy, and
// the rest is deflated, however the two are mixed in the piece.
inline constexpr std::size_t kJudgedSpan = std::size_t{64} << 10;

// A run of spans judged alike: [begin, end) of the piece.
struct SpanRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool shrinks = true;
};

// Whether a sample of the bytes is spread so evenly over the 256 values that no Huffman code
// saves a tenth of a bit on each: Pearson's chi-square of the sample's counts against an even
// spread is about 255 for random bytes whatever the sample's size, and in the thousands for
// text and code.
bool looksEvenlySpread(const unsigned char* data, std::size_t size);

// The piece's runs of spans that may shrink and that do not, in order, covering it all. A piece
// shorter than a span is one run that may shrink; a last span shorter than the others is judged
// with the one before it.
std::vector<SpanRun> runsOfSpans(const unsigned char* data, std::size_t size);

}  // namespace brennik
