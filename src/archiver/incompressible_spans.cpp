#include "archiver/incompressible_spans.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace brennik {

namespace {

// 32 bytes of every 520, about 4 KiB of a span: a layout that repeats every 512 bytes (sectors,
// pages) is sampled at every phase of it.
constexpr std::size_t kSampleStride = 520;
constexpr std::size_t kSampleLength = 32;

}  // namespace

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
    // chi-square = 256 * squares / n - n; at most n / 8, a spread within 0.09 bits of 8 a byte.
    return 256 * 8 * squares <= 9 * sampled * sampled;
}

std::vector<SpanRun> runsOfSpans(const unsigned char* data, std::size_t size) {
    std::vector<SpanRun> runs;
    if (size < kJudgedSpan) {
        runs.push_back({0, size, true});
        return runs;
    }
    for (std::size_t at = 0; at < size; at += kJudgedSpan) {
        const std::size_t end = std::min(size, at + kJudgedSpan);
        const bool shrinks =
            end - at < kJudgedSpan ? runs.back().shrinks : !looksEvenlySpread(data + at, end - at);
        if (!runs.empty() && runs.back().shrinks == shrinks) {
            runs.back().end = end;
        } else {
            runs.push_back({at, end, shrinks});
        }
    }
    return runs;
}

}  // namespace brennik
