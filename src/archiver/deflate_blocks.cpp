#include "archiver/deflate_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "archiver/little_endian.h"

namespace brennik {

namespace {

constexpr unsigned kLongestCode = 15;
constexpr unsigned kLiteralLengthSymbols = 288;
constexpr unsigned kDistanceSymbols = 32;
constexpr unsigned kEndOfBlock = 256;

// The lengths that the symbols 257 to 285 stand for, with the extra bits after each, and the
// distances of the symbols 0 to 29 (RFC 1951, 3.2.5).
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr unsigned distanceExtraBits(unsigned symbol) { return symbol < 4 ? 0 : symbol / 2 - 1; }

// What a code's symbols mean: the literal and length code, the distance code, or the code of
// a dynamic block's code lengths.
enum class CodeKind { LiteralsAndLengths, Distances, CodeLengths };

// What a symbol read stands for.
enum class SymbolKind : std::uint32_t {
    Invalid = 0,
    Literal = 1,
    Length = 2,
    End = 3,
    Distance = 4,
    CodeLength = 5
};

// A table entry: the code's length in bits 0-3, the extra bits after it in 4-8, the symbol's
// kind in 9-11 and its value (a literal, a length's or distance's base, a code length symbol)
// from bit 16. 0 where no code of the table starts with those bits.
using Entry = std::uint32_t;

constexpr Entry makeEntry(unsigned codeLength, unsigned extra, SymbolKind kind, unsigned value) {
    return codeLength | extra << 4 | static_cast<std::uint32_t>(kind) << 9 | value << 16;
}
constexpr unsigned codeLengthOf(Entry e) { return e & 15u; }
constexpr unsigned extraBitsOf(Entry e) { return (e >> 4) & 31u; }
constexpr SymbolKind kindOf(Entry e) { return static_cast<SymbolKind>((e >> 9) & 7u); }
constexpr unsigned valueOf(Entry e) { return e >> 16; }

Entry entryFor(CodeKind code, unsigned symbol, unsigned codeLength) {
    switch (code) {
        case CodeKind::LiteralsAndLengths:
            if (symbol < kEndOfBlock) return makeEntry(codeLength, 0, SymbolKind::Literal, symbol);
            if (symbol == kEndOfBlock) return makeEntry(codeLength, 0, SymbolKind::End, 0);
            if (symbol - kEndOfBlock - 1 < kLengthBase.size()) {
                const unsigned i = symbol - kEndOfBlock - 1;
                return makeEntry(codeLength, kLengthExtraBits[i], SymbolKind::Length,
                                 kLengthBase[i]);
            }
            break;
        case CodeKind::Distances:
            if (symbol < kDistanceBase.size()) {
                return makeEntry(codeLength, distanceExtraBits(symbol), SymbolKind::Distance,
                                 kDistanceBase[symbol]);
            }
            break;
        case CodeKind::CodeLengths:
            return makeEntry(codeLength, 0, SymbolKind::CodeLength, symbol);
    }
    // 286, 287 and the distances 30, 31 have codes in a fixed block but stand for nothing.
    return makeEntry(codeLength, 0, SymbolKind::Invalid, 0);
}

// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// The stream's bits, the lowest of each byte first. Reading past the end gives zeros and is
// noted, so that no loop over a cut stream runs on.
class BitReader {
  public:
    BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::uint64_t position() const { return consumed_; }
    bool overran() const { return consumed_ > std::uint64_t{size_} * 8; }

    // At least 48 bits from here on stand in bits().
    void fill() {
        if (held_ < 48) refill();
    }
    std::uint64_t bits() const { return buffer_; }
    void skip(unsigned count) {
        buffer_ >>= count;
        held_ -= count;
        consumed_ += count;
    }
    // count is at most 32.
    std::uint32_t take(unsigned count) {
        fill();
        auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        skip(count);
        return value;
    }
    // Skips to the next byte: the byte there, in the data.
    std::uint64_t alignToByte() {
        skip(static_cast<unsigned>((8 - consumed_ % 8) % 8));
        return consumed_ / 8;
    }
    // Skips over count whole bytes from a byte boundary.
    void skipBytes(std::uint64_t count) {
        consumed_ += count * 8;
        next_ = static_cast<std::size_t>(std::min<std::uint64_t>(consumed_ / 8, size_ + 1));
        buffer_ = 0;
        held_ = 0;
    }

  private:
    // Holds at least 56 bits after. Eight bytes are loaded at once where there are eight; the
    // bits of those not counted yet stand where the next load puts them again.
    void refill() {
        if (next_ + 8 <= size_) {
            buffer_ |= loadLittleEndian64(data_ + next_) << held_;
            next_ += (63 - held_) / 8;
            held_ |= 56;
            return;
        }
        while (held_ <= 56) {
            std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
            ++next_;
            buffer_ |= byte << held_;
            held_ += 8;
        }
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;
    std::uint64_t consumed_ = 0;
};

// A Huffman code as tables indexed by the next bits. A small table that stays in the cache
// serves the short codes, most of a stream; the whole table the rest.
class HuffmanTable {
  public:
    // False for lengths that over-subscribe the code, or leave it incomplete where readers
    // refuse that: anywhere but a literal or distance code of one symbol, or a distance code of
    // none.
    bool build(const std::uint8_t* lengths, unsigned count, CodeKind kind) {
        std::array<unsigned, kLongestCode + 1> perLength{};
        unsigned longest = 0;
        for (unsigned s = 0; s < count; ++s) {
            ++perLength[lengths[s]];
            longest = std::max<unsigned>(longest, lengths[s]);
        }
        perLength[0] = 0;
        int left = 1;
        for (unsigned length = 1; length <= kLongestCode; ++length) {
            left = left * 2 - static_cast<int>(perLength[length]);
            if (left < 0) return false;
        }
        const bool oneSymbol = longest == 1 && kind != CodeKind::CodeLengths;
        const bool noSymbol = longest == 0 && kind == CodeKind::Distances;
        if (left > 0 && !oneSymbol && !noSymbol) return false;
        std::array<unsigned, kLongestCode + 2> nextCode{};
        for (unsigned length = 1; length <= kLongestCode; ++length) {
            nextCode[length + 1] = (nextCode[length] + perLength[length]) << 1;
        }
        bits_ = std::max(1u, longest);
        const unsigned shortBits = std::min(bits_, kShortBits);
        shortMask_ = (1u << shortBits) - 1;
        if (bits_ > kShortBits) entries_.assign(std::size_t{1} << bits_, 0);
        shortEntries_.fill(0);
        for (unsigned s = 0; s < count; ++s) {
            const unsigned length = lengths[s];
            if (length == 0) continue;
            const unsigned codeValue = nextCode[length]++;
            unsigned reversed = 0;
            for (unsigned b = 0; b < length; ++b) {
                reversed |= ((codeValue >> b) & 1u) << (length - 1 - b);
            }
            const Entry entry = entryFor(kind, s, length);
            if (length <= shortBits) {
                for (std::size_t i = reversed; i <= shortMask_; i += std::size_t{1} << length) {
                    shortEntries_[i] = entry;
                }
            }
            if (bits_ <= kShortBits) continue;
            for (std::size_t i = reversed; i < entries_.size(); i += std::size_t{1} << length) {
                entries_[i] = entry;
            }
        }
        return true;
    }

    // The entry of the code that the next bits start with, 0 where none does.
    Entry lookUp(std::uint64_t next) const {
        Entry entry = shortEntries_[next & shortMask_];
        if (entry == 0 && bits_ > kShortBits) {
            entry = entries_[next & ((std::uint64_t{1} << bits_) - 1)];
        }
        return entry;
    }

  private:
    static constexpr unsigned kShortBits = 10;
    std::array<Entry, std::size_t{1} << kShortBits> shortEntries_{};
    std::vector<Entry> entries_;
    unsigned bits_ = 1;
    unsigned shortMask_ = 1;
};

struct BlockCodes {
    HuffmanTable literalsAndLengths;
    HuffmanTable distances;
};

bool buildFixedCodes(BlockCodes& codes) {
    std::array<std::uint8_t, kLiteralLengthSymbols> lengths{};
    for (unsigned s = 0; s < kLiteralLengthSymbols; ++s) {
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    }
    std::array<std::uint8_t, kDistanceSymbols> distances{};
    distances.fill(5);
    return codes.literalsAndLengths.build(lengths.data(), kLiteralLengthSymbols,
                                          CodeKind::LiteralsAndLengths) &&
           codes.distances.build(distances.data(), kDistanceSymbols, CodeKind::Distances);
}

// Reads a dynamic block's code lengths and builds its two codes.
bool readDynamicCodes(BitReader& in, BlockCodes& codes) {
    unsigned literalCount = in.take(5) + 257;
    unsigned distanceCount = in.take(5) + 1;
    unsigned lengthCodeCount = in.take(4) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    std::array<std::uint8_t, 19> lengthCodeLengths{};
    for (unsigned i = 0; i < lengthCodeCount; ++i) {
        lengthCodeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(in.take(3));
    }
    HuffmanTable lengthCode;
    if (!lengthCode.build(lengthCodeLengths.data(), 19, CodeKind::CodeLengths)) return false;
    std::array<std::uint8_t, 286 + 30> lengths{};
    unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        in.fill();
        const Entry entry = lengthCode.lookUp(in.bits());
        if (entry == 0) return false;
        in.skip(codeLengthOf(entry));
        if (in.overran()) return false;
        const unsigned symbol = valueOf(entry);
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t repeated = 0;
        unsigned times = 0;
        if (symbol == 16) {
            if (i == 0) return false;
            repeated = lengths[i - 1];
            times = 3 + in.take(2);
        } else if (symbol == 17) {
            times = 3 + in.take(3);
        } else {
            times = 11 + in.take(7);
        }
        if (i + times > total) return false;
        for (unsigned t = 0; t < times; ++t) lengths[i++] = repeated;
    }
    if (lengths[kEndOfBlock] == 0) return false;
    return codes.literalsAndLengths.build(lengths.data(), literalCount,
                                          CodeKind::LiteralsAndLengths) &&
           codes.distances.build(lengths.data() + literalCount, distanceCount, CodeKind::Distances);
}

// The plain bytes the walk holds the stream against, and how far it has come in them.
struct Matched {
    const unsigned char* plain;
    std::size_t size;
    std::size_t done = 0;
};

// Whether the length bytes at at equal those distance bytes before them, as a copy of a deflate
// stream makes them (overlapping where distance is less than length). Copies of up to 16 bytes,
// most of them, are compared in two words each, masked to the length, where room bytes stand
// from at.
bool sameAsBefore(const unsigned char* at, std::size_t distance, std::size_t length,
                  std::size_t room) {
    if (length > 16 || room < 16) return std::memcmp(at, at - distance, length) == 0;
    const unsigned char* before = at - distance;
    // length is 3 to 16: the first word holds 3 to 8 bytes of it, the second 0 to 8.
    const unsigned firstBits = static_cast<unsigned>(std::min<std::size_t>(length, 8)) * 8;
    const unsigned secondBits = static_cast<unsigned>(length > 8 ? length - 8 : 0) * 8;
    const std::uint64_t first = ~std::uint64_t{0} >> (64 - firstBits);
    const std::uint64_t second = secondBits == 0 ? 0 : ~std::uint64_t{0} >> (64 - secondBits);
    const std::uint64_t differs =
        ((loadLittleEndian64(at) ^ loadLittleEndian64(before)) & first) |
        ((loadLittleEndian64(at + 8) ^ loadLittleEndian64(before + 8)) & second);
    return differs == 0;
}

// Walks a coded block's symbols up to its end-of-block code, each literal and copy matched
// against the plain bytes.
bool walkSymbols(BitReader& in, const BlockCodes& codes, Matched& matched) {
    const unsigned char* const plain = matched.plain;
    const std::size_t size = matched.size;
    std::size_t done = matched.done;
    for (;;) {
        in.fill();
        std::uint64_t next = in.bits();
        const Entry symbol = codes.literalsAndLengths.lookUp(next);
        const SymbolKind kind = kindOf(symbol);
        const unsigned codeLength = codeLengthOf(symbol);
        if (kind == SymbolKind::Literal) {
            if (done == size || plain[done] != valueOf(symbol)) return false;
            ++done;
            in.skip(codeLength);
            if (in.overran()) return false;
            continue;
        }
        if (kind == SymbolKind::End) {
            in.skip(codeLength);
            matched.done = done;
            return !in.overran();
        }
        if (kind != SymbolKind::Length) return false;
        const unsigned lengthExtra = extraBitsOf(symbol);
        const std::size_t length =
            valueOf(symbol) + ((next >> codeLength) & ((std::uint64_t{1} << lengthExtra) - 1));
        in.skip(codeLength + lengthExtra);
        // At most 20 of the 48 bits held are gone: the distance's code and extra bits, 28 at
        // most, stand there too.
        next = in.bits();
        const Entry distanceSymbol = codes.distances.lookUp(next);
        if (kindOf(distanceSymbol) != SymbolKind::Distance) return false;
        const unsigned distanceLength = codeLengthOf(distanceSymbol);
        const unsigned distanceExtra = extraBitsOf(distanceSymbol);
        const std::size_t distance =
            valueOf(distanceSymbol) +
            ((next >> distanceLength) & ((std::uint64_t{1} << distanceExtra) - 1));
        in.skip(distanceLength + distanceExtra);
        if (in.overran() || distance > done || length > size - done ||
            !sameAsBefore(plain + done, distance, length, size - done)) {
            return false;
        }
        done += length;
    }
}

// The walk reads copies of the reader and the place: held by reference, they would be stored
// back after every symbol, as the stream's or the plain bytes might be them.
bool walkCodedBlock(BitReader& in, const BlockCodes& codes, Matched& matched) {
    BitReader localIn = in;
    Matched local = matched;
    bool walked = walkSymbols(localIn, codes, local);
    in = localIn;
    matched = local;
    return walked;
}

// A stored block's bytes, after its header's three bits, matched against the plain bytes.
bool walkStoredBlock(BitReader& in, const unsigned char* data, std::size_t size, Matched& matched) {
    const std::uint64_t start = in.alignToByte();
    const std::uint32_t length = in.take(16);
    const std::uint32_t complement = in.take(16);
    if ((length ^ 0xFFFFu) != complement || start + 4 + length > size ||
        length > matched.size - matched.done ||
        (length > 0 && std::memcmp(data + start + 4, matched.plain + matched.done, length) != 0)) {
        return false;
    }
    in.skipBytes(length);
    matched.done += length;
    return true;
}

}  // namespace

std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t size,
                                       const unsigned char* plain, std::size_t plainSize) {
    static const BlockCodes fixed = [] {
        BlockCodes codes;
        buildFixedCodes(codes);
        return codes;
    }();
    BitReader in(data, size);
    Matched matched{plain, plainSize};
    BlockCodes dynamic;
    for (;;) {
        LastBlock block;
        block.header = in.position();
        bool last = in.take(1) == 1;
        unsigned type = in.take(2);
        if (type == 0) {
            if (!walkStoredBlock(in, data, size, matched)) return std::nullopt;
        } else if (type == 1) {
            if (!walkCodedBlock(in, fixed, matched)) return std::nullopt;
        } else if (type == 2) {
            if (!readDynamicCodes(in, dynamic) || !walkCodedBlock(in, dynamic, matched)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        if (in.overran()) return std::nullopt;
        if (last) {
            block.end = in.position();
            if ((block.end + 7) / 8 != size || matched.done != plainSize) return std::nullopt;
            return block;
        }
    }
}

}  // namespace brennik
