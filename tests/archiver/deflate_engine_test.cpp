// Pieces deflated one by one join into one stream, and each inflates alone where the proof holds.
#include "archiver/deflate_engine.h"
#include "archiver/incompressible_spans.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace brennik {
namespace {

using Bytes = std::vector<unsigned char>;

// Repeats a 57-byte phrase past the wanted size and cuts the surplus, so words(100) is two copies,
// 114 bytes, cut to 100. The repeats make it shrink far under deflate.
Bytes words(std::size_t size) {
    const std::string phrase = "the quarterly figures rose by four per cent in the north ";
    Bytes bytes;
    while (bytes.size() < size) bytes.insert(bytes.end(), phrase.begin(), phrase.end());
    bytes.resize(size);
    return bytes;
}

// The same seed gives the same bytes on each run; the case with two noise pieces gives them
// different seeds, so that neither is a copy of the other.
Bytes noise(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(generator());
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The whole stream inflated by zlib in one go, as any other reader reads it.
Bytes inflateWhole(const Bytes& stream, std::size_t size) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    // The spare byte lets a stream that inflates too long show itself: at size + 1 bytes the
    // caller's comparison fails, and beyond that Z_STREAM_END is not reached.
    Bytes out(size + 1);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // zlib stops after the first block marked final, so input left here means that a piece before
    // the last closed the stream.
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

const std::size_t kMiB = std::size_t{1} << 20;

// The test indexes pieces and stored with the same i, so stored needs one entry for each piece.
struct PieceOrderCase {
    const char* name;
    std::vector<Bytes> pieces;
    std::vector<bool> stored;
};

TEST(PieceDeflaterTest, StoredAndDeflatedPiecesJoinIntoOneStreamInEitherOrder) {
    const PieceOrderCase cases[] = {
        {"text, noise, text", {words(kMiB), noise(kMiB, 1), words(kMiB)}, {false, true, false}},
        {"noise, text, noise", {noise(kMiB, 2), words(kMiB), noise(kMiB, 3)}, {true, false, true}},
        // Each span of the piece is judged on its own: a piece that begins with noise is
        // deflated where it shrinks, and noise amid text is stored there.
        {"a start of noise, then text",
         {joined({noise(std::size_t{64} << 10, 4), words(kMiB - (std::size_t{64} << 10))}),
          words(1000)},
         {false, false}},
        {"text, noise, text in one piece",
         {joined({words(300000), noise(200000, 7), words(kMiB - 500000)})},
         {false}},
        {"text, then a short last piece of noise", {words(kMiB), noise(1000, 5)}, {false, true}},
        {"a piece of one span", {noise(std::size_t{64} << 10, 6), words(kMiB)}, {true, false}},
    };
    for (const auto& c : cases) {
        PieceDeflater deflater;
        Bytes stream;
        Bytes plain;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const Bytes& piece = c.pieces[i];
            const bool last = i + 1 == c.pieces.size();
            Bytes out;
            ASSERT_TRUE(deflater.deflate(piece.data(), piece.size(), last, out)) << c.name;
            EXPECT_EQ(out.size() >= piece.size(), c.stored[i]) << c.name << ", piece " << i;
            Bytes alone;
            EXPECT_TRUE(inflatePiece(out.data(), out.size(), last, piece.size(), alone))
                << c.name << ", piece " << i;
            EXPECT_EQ(alone, piece) << c.name << ", piece " << i;
            stream.insert(stream.end(), out.begin(), out.end());
            plain.insert(plain.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(inflateWhole(stream, plain.size()), plain) << c.name;
    }
}

// What no deflate can shrink, random bytes and what zlib made of text, is judged so however it
// falls (so deflate's time is never spent on it), and a piece with one span of text among
// them, or text with a little noise in it, is not.
TEST(IncompressibleSpansTest, OnlyPiecesWithNoSpanThatShrinksAreStoredUntried) {
    for (unsigned seed = 100; seed < 160; ++seed) {
        const Bytes random = noise(kMiB, seed);
        EXPECT_FALSE(mayShrink(random.data(), random.size())) << "seed " << seed;
    }
    const Bytes text = words(kMiB);
    Bytes zipped(compressBound(text.size()));
    uLongf zippedSize = zipped.size();
    ASSERT_EQ(compress2(zipped.data(), &zippedSize, text.data(), text.size(), 9), Z_OK);
    Bytes compressed;
    while (compressed.size() < kMiB) {
        Bytes more = noise(kMiB, 7);
        // Deflated text of many streams: each deflated anew with noise mixed in.
        for (std::size_t i = 0; i < more.size(); i += 997) more[i] = text[i % text.size()];
        Bytes out(compressBound(more.size()));
        uLongf outSize = out.size();
        ASSERT_EQ(compress2(out.data(), &outSize, more.data(), more.size(), 6), Z_OK);
        compressed.insert(compressed.end(), out.begin(), out.begin() + static_cast<long>(outSize));
    }
    compressed.resize(kMiB);
    EXPECT_FALSE(mayShrink(compressed.data(), compressed.size()));
    Bytes oneSpanOfText = noise(kMiB, 8);
    std::copy(text.begin(), text.begin() + (std::size_t{64} << 10),
              oneSpanOfText.begin() + (std::size_t{640} << 10));
    EXPECT_TRUE(mayShrink(oneSpanOfText.data(), oneSpanOfText.size()));
    Bytes speckled = text;
    for (std::size_t i = 0; i < speckled.size(); i += 3)
        speckled[i] = noise(1, static_cast<unsigned>(i))[0];
    EXPECT_TRUE(mayShrink(speckled.data(), speckled.size()));
    EXPECT_TRUE(mayShrink(text.data(), 1000)) << "a piece shorter than a span";
}

// What a piece costs is about what its parts cost apart: noise its size stored, and the text in
// it what that text deflates to alone, wherever in the piece each stands.
TEST(PieceDeflaterTest, APieceIsStoredWhereItCannotShrinkAndDeflatedWhereItCan) {
    const std::size_t span = std::size_t{64} << 10;
    struct Part {
        bool isNoise;
        std::size_t size;
    };
    const std::vector<Part> layouts[] = {
        {{true, span}, {false, kMiB - span}},
        {{false, 5 * span}, {true, 3 * span}, {false, kMiB - 8 * span}},
        {{true, kMiB / 2}, {false, kMiB / 2}},
        {{false, kMiB - 2 * span}, {true, 2 * span}},
    };
    unsigned seed = 40;
    for (const auto& layout : layouts) {
        Bytes piece;
        std::size_t bound = 0;
        for (const Part& part : layout) {
            Bytes bytes = part.isNoise ? noise(part.size, seed++) : words(part.size);
            PieceDeflater alone;
            Bytes out;
            ASSERT_TRUE(alone.deflate(bytes.data(), bytes.size(), false, out));
            // Deflate's own blocks need not start where a part does: a little more at each.
            bound += part.isNoise ? part.size + (part.size / 0xFFFF + 1) * 5 + 512
                                  : out.size() + out.size() / 100 + 512;
            piece.insert(piece.end(), bytes.begin(), bytes.end());
        }
        PieceDeflater deflater;
        Bytes out;
        ASSERT_TRUE(deflater.deflate(piece.data(), piece.size(), false, out));
        EXPECT_LE(out.size(), bound) << layout.size() << " parts, " << layout[0].size;
        Bytes inflated;
        EXPECT_TRUE(inflatePiece(out.data(), out.size(), false, piece.size(), inflated));
        EXPECT_EQ(inflated, piece);
    }
}

// A piece of any size that ends between two blocks is taken alone; one cut short, grown by a
// byte, or ending the stream where more must follow (or the other way round) is not.
TEST(InflatePieceTest, SmallPiecesAreTakenWhereTheProofHoldsAndRefusedWhereItDoesNot) {
    // One stored block holds at most 65535 bytes, its length being 16 bits wide, so 65536 and
    // 65537 need a second block when stored.
    for (std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{4096},
                             std::size_t{65535}, std::size_t{65536}, std::size_t{65537}}) {
        for (const Bytes& piece : {words(size), noise(size, 7)}) {
            PieceDeflater deflater;
            Bytes middle;
            Bytes end;
            ASSERT_TRUE(deflater.deflate(piece.data(), piece.size(), false, middle));
            // The same bytes go through the same deflater again: matches reaching back into the
            // first copy would make this piece smaller but impossible to inflate alone, which the
            // check of end below would catch.
            ASSERT_TRUE(deflater.deflate(piece.data(), piece.size(), true, end));
            Bytes out;
            EXPECT_TRUE(inflatePiece(middle.data(), middle.size(), false, size, out)) << size;
            EXPECT_EQ(out, piece) << size;
            EXPECT_TRUE(inflatePiece(end.data(), end.size(), true, size, out)) << size;
            EXPECT_EQ(out, piece) << size;

            EXPECT_FALSE(inflatePiece(middle.data(), middle.size() - 1, false, size, out)) << size;
            Bytes grown = middle;
            grown.push_back(0);
            EXPECT_FALSE(inflatePiece(grown.data(), grown.size(), false, size, out)) << size;
            EXPECT_FALSE(inflatePiece(end.data(), end.size(), false, size, out)) << size;
            EXPECT_FALSE(inflatePiece(middle.data(), middle.size(), true, size, out)) << size;
            // The stream is whole here and only the plain size asked for is wrong; for a size of 1
            // that means asking for 0 bytes, which must be refused too.
            EXPECT_FALSE(inflatePiece(middle.data(), middle.size(), false, size - 1, out)) << size;
        }
    }
}

}  // namespace
}  // namespace brennik
