#include "archiver/incompressible_spans.h"

#include <array>
#include <cstdint>

namespace brennik {

namespace {

// 128 bytes of every 520, about 16 KiB of a span: a layout that repeats every 512 bytes
// (sectors, pages) is sampled at every phase of it.
constexpr std::size_t kSampleStride = 520;
constexpr std::size_t kSampleLength = 128;
// Pearson's chi-square of an even spread's counts is 255 on average, give or take 23, whatever
// the sample's size; above this, the bytes are not spread evenly: some shrink.
constexpr std::uint64_t kMostChiSquareOfAnEvenSpread = 360;

// Whether a sample of the bytes is spread so evenly over the 256 values that no Huffman code
// saves anything on them: Pearson's chi-square of the sample's counts against an even spread is
// 255 on average for random bytes, whatever the sample's size, and in the thousands for text
// and code.
bool looksEvenlySpread(const unsigned char* data, std::size_t size) {
    std::array<std::uint32_t, 256> counts{};
    std::uint64_t sampled = 0;
    for (std::size_t at = 0; at + kSampleLength <= size; at += kSampleStride) {
        for (std::size_t i = 0; i < kSampleLength; ++i) ++counts[data[at + i]];
        sampled += kSampleLength;
    }
    if (sampled == 0) return false;
    std::uint64_t squares = 0;
    for (std::uint32_t count : counts) squares += std::uint64_t{count} * count;
    // chi-square = 256 * squares / n - n.
    return 256 * squares <= sampled * (sampled + kMostChiSquareOfAnEvenSpread);
}

}  // namespace

bool mayShrink(const unsigned char* data, std::size_t size) {
    if (size < kJudgedSpan) return true;
    for (std::size_t at = 0; at + kJudgedSpan <= size; at += kJudgedSpan) {
        if (!looksEvenlySpread(data + at, kJudgedSpan)) return true;
    }
    return false;
}

}  // namespace brennik
