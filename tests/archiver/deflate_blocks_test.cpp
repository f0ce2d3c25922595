// The last block of a deflate stream, found by walking its codes against the bytes it must give,
// is where zlib's block-by-block inflate finds it, in streams of every block type from two
// compressors; nowhere in a stream that is cut or damaged, or that gives other bytes.
#include "archiver/deflate_blocks.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archiver/zlib_last_block.h"

namespace brennik {
namespace {

using Bytes = std::vector<unsigned char>;

testing::ZlibRead readByZlib(const Bytes& stream) {
    return testing::readByZlib(stream.data(), stream.size());
}

std::optional<LastBlock> walk(const Bytes& stream, const Bytes& plain) {
    return findLastBlock(stream.data(), stream.size(), plain.data(), plain.size());
}

Bytes byZlib(const Bytes& data, int level, int strategy, int memLevel) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, memLevel, strategy), Z_OK);
    Bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<unsigned char*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes byLibdeflate(const Bytes& data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, data.size()));
    out.resize(
        libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

std::vector<Bytes> inputs() {
    std::mt19937 random(33);
    auto noise = [&](std::size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        return bytes;
    };
    Bytes words;
    const std::string phrase = "the quarterly figures rose by four per cent in the north ";
    while (words.size() < 700000) words.insert(words.end(), phrase.begin(), phrase.end());
    // Text with a little noise in it: many symbols, long codes, and zlib's blocks end often.
    Bytes speckled = words;
    for (std::size_t i = 0; i < speckled.size(); i += 97)
        speckled[i] ^= static_cast<unsigned char>(random());
    Bytes mixed = speckled;
    Bytes more = noise(200000);
    mixed.insert(mixed.begin() + 300000, more.begin(), more.end());
    return {{}, {'x'}, Bytes(70000, 0), words, speckled, noise(100000), mixed};
}

TEST(DeflateBlocksTest, TheLastBlockIsWhereZlibFindsIt) {
    struct Maker {
        const char* name;
        std::function<Bytes(const Bytes&)> make;
    };
    const Maker makers[] = {
        {"zlib stored", [](const Bytes& d) { return byZlib(d, 0, Z_DEFAULT_STRATEGY, 8); }},
        {"zlib fixed", [](const Bytes& d) { return byZlib(d, 6, Z_FIXED, 8); }},
        {"zlib Huffman only", [](const Bytes& d) { return byZlib(d, 6, Z_HUFFMAN_ONLY, 8); }},
        {"zlib run lengths", [](const Bytes& d) { return byZlib(d, 6, Z_RLE, 8); }},
        // The smallest memory ends a block every few thousand symbols.
        {"zlib small blocks", [](const Bytes& d) { return byZlib(d, 9, Z_DEFAULT_STRATEGY, 1); }},
        {"libdeflate 1", [](const Bytes& d) { return byLibdeflate(d, 1); }},
        {"libdeflate 6", [](const Bytes& d) { return byLibdeflate(d, 6); }},
        {"libdeflate 12", [](const Bytes& d) { return byLibdeflate(d, 12); }},
    };
    for (const Maker& maker : makers) {
        for (const Bytes& input : inputs()) {
            const Bytes stream = maker.make(input);
            auto expected = readByZlib(stream).last;
            ASSERT_TRUE(expected) << maker.name << ", " << input.size();
            auto found = walk(stream, input);
            ASSERT_TRUE(found) << maker.name << ", " << input.size();
            EXPECT_EQ(found->header, expected->header) << maker.name << ", " << input.size();
            EXPECT_EQ(found->end, expected->end) << maker.name << ", " << input.size();
        }
    }
}

// A stream is held against every byte it gives: one byte other than it gives, at its start,
// amid a copy or at its end, or a byte more or less, and there is no last block.
TEST(DeflateBlocksTest, AStreamThatGivesOtherBytesHasNoLastBlock) {
    for (const Bytes& input : inputs()) {
        if (input.empty()) continue;
        for (const Bytes& stream : {byZlib(input, 6, Z_DEFAULT_STRATEGY, 8), byLibdeflate(input, 6),
                                    byZlib(input, 0, Z_DEFAULT_STRATEGY, 8)}) {
            for (std::size_t at : {std::size_t{0}, input.size() / 2, input.size() - 1}) {
                Bytes other = input;
                other[at] ^= 0x20;
                EXPECT_FALSE(walk(stream, other)) << input.size() << ", byte " << at;
            }
            Bytes shorter(input.begin(), input.end() - 1);
            EXPECT_FALSE(walk(stream, shorter)) << input.size();
            Bytes longer = input;
            longer.push_back(input.back());
            EXPECT_FALSE(walk(stream, longer)) << input.size();
        }
    }
}

// A stream cut anywhere has no last block; one with a byte more does not end in its last byte;
// a damaged one has none or, where zlib still reads it whole, the one zlib finds.
TEST(DeflateBlocksTest, CutGrownOrDamagedStreamsGiveNoOtherLastBlock) {
    const Bytes input = inputs()[4];
    const Bytes stream = byZlib(input, 9, Z_DEFAULT_STRATEGY, 1);
    for (std::size_t cut = 0; cut < stream.size(); cut += 1 + cut / 8) {
        EXPECT_FALSE(findLastBlock(stream.data(), cut, input.data(), input.size())) << cut;
    }
    Bytes grown = stream;
    grown.push_back(0);
    EXPECT_FALSE(walk(grown, input));
    // Held against what zlib gives, the walk finds what zlib finds, and nothing where zlib
    // stops; held against the source, nothing unless zlib gives the source.
    auto checkAgainstZlib = [&](const Bytes& bytes, int i) {
        const testing::ZlibRead read = readByZlib(bytes);
        auto found = walk(bytes, read.plain);
        if (read.last) {
            ASSERT_TRUE(found) << i;
            EXPECT_EQ(found->header, read.last->header) << i;
            EXPECT_EQ(found->end, read.last->end) << i;
        } else {
            EXPECT_FALSE(found) << i;
        }
        EXPECT_EQ(walk(bytes, input).has_value(), read.last && read.plain == input) << i;
    };
    std::mt19937 random(34);
    for (int i = 0; i < 3000; ++i) {
        Bytes damaged = stream;
        damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
        checkAgainstZlib(damaged, i);
    }
    for (int i = 0; i < 2000; ++i) {
        Bytes garbage(1 + random() % 3000);
        for (auto& b : garbage) b = static_cast<unsigned char>(random());
        checkAgainstZlib(garbage, i);
    }
}

}  // namespace
}  // namespace brennik
