#include "archiver/deflate_blocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "archiver/little_endian.h"

namespace brennik {

namespace {

constexpr unsigned kLongestCode = 15;
constexpr unsigned kLiteralLengthSymbols = 288;
constexpr unsigned kDistanceSymbols = 32;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kLastLengthSymbol = 285;
constexpr unsigned kLastDistanceSymbol = 29;

// Extra bits after the length symbols 257 to 285 and after the distance symbols 0 to 29.
constexpr std::array<std::uint8_t, 29> kLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned distanceExtraBits(unsigned symbol) { return symbol < 4 ? 0 : symbol / 2 - 1; }

// Which extra bits follow a code's symbols: a walk skips them with the code.
enum class ExtraBits { None, OfLengths, OfDistances };

unsigned extraBitsAfter(ExtraBits extra, unsigned symbol) {
    switch (extra) {
        case ExtraBits::OfLengths:
            return symbol > kEndOfBlock && symbol <= kLastLengthSymbol
                       ? kLengthExtraBits[symbol - kEndOfBlock - 1]
                       : 0;
        case ExtraBits::OfDistances:
            return symbol <= kLastDistanceSymbol ? distanceExtraBits(symbol) : 0;
        case ExtraBits::None:
            break;
    }
    return 0;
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

    // count is at most 32.
    std::uint32_t peek(unsigned count) {
        if (held_ < 32) refill();
        return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
    }
    void skip(unsigned count) {
        buffer_ >>= count;
        held_ -= count;
        consumed_ += count;
    }
    std::uint32_t take(unsigned count) {
        std::uint32_t bits = peek(count);
        skip(count);
        return bits;
    }
    // Skips to the next byte, then over count whole bytes.
    void skipBytesAfterAligning(std::uint64_t count) {
        consumed_ = (consumed_ + 7) / 8 * 8 + count * 8;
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

// A Huffman code as tables indexed by the next bits: each entry the symbol and how many bits its
// code and the extra bits after it take, 0 where no code of the table starts so. A small table
// that stays in the cache serves the short codes, most of a stream; the whole table the rest.
class HuffmanTable {
  public:
    // False for lengths that over-subscribe the code.
    bool build(const std::uint8_t* lengths, unsigned count, ExtraBits extra) {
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
        std::array<unsigned, kLongestCode + 2> nextCode{};
        for (unsigned length = 1; length <= kLongestCode; ++length) {
            nextCode[length + 1] = (nextCode[length] + perLength[length]) << 1;
        }
        bits_ = std::max(1u, longest);
        const unsigned shortBits = std::min(bits_, kShortBits);
        shortMask_ = (1u << shortBits) - 1;
        entries_.assign(std::size_t{1} << bits_, 0);
        shortEntries_.fill(0);
        for (unsigned s = 0; s < count; ++s) {
            unsigned length = lengths[s];
            if (length == 0) continue;
            unsigned code = nextCode[length]++;
            unsigned reversed = 0;
            for (unsigned b = 0; b < length; ++b)
                reversed |= ((code >> b) & 1u) << (length - 1 - b);
            const auto entry =
                static_cast<std::uint16_t>(s << 5 | (length + extraBitsAfter(extra, s)));
            for (std::size_t i = reversed; i < entries_.size(); i += std::size_t{1} << length) {
                entries_[i] = entry;
            }
            if (length > shortBits) continue;
            for (std::size_t i = reversed; i <= shortMask_; i += std::size_t{1} << length) {
                shortEntries_[i] = entry;
            }
        }
        return true;
    }

    // The next symbol, its extra bits skipped with it, or -1 where no code starts with the next
    // bits.
    int decode(BitReader& in) const {
        const std::uint32_t next = in.peek(bits_);
        std::uint16_t entry = shortEntries_[next & shortMask_];
        if (entry == 0) entry = entries_[next];
        if (entry == 0) return -1;
        in.skip(entry & 31u);
        return entry >> 5;
    }

  private:
    static constexpr unsigned kShortBits = 10;
    std::array<std::uint16_t, std::size_t{1} << kShortBits> shortEntries_{};
    std::vector<std::uint16_t> entries_;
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
                                          ExtraBits::OfLengths) &&
           codes.distances.build(distances.data(), kDistanceSymbols, ExtraBits::OfDistances);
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
    if (!lengthCode.build(lengthCodeLengths.data(), 19, ExtraBits::None)) return false;
    std::array<std::uint8_t, 286 + 30> lengths{};
    unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        int symbol = lengthCode.decode(in);
        if (symbol < 0 || in.overran()) return false;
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
    return codes.literalsAndLengths.build(lengths.data(), literalCount, ExtraBits::OfLengths) &&
           codes.distances.build(lengths.data() + literalCount, distanceCount,
                                 ExtraBits::OfDistances);
}

// Walks a coded block's symbols up to its end-of-block code.
bool walkSymbols(BitReader& in, const BlockCodes& codes) {
    for (;;) {
        int symbol = codes.literalsAndLengths.decode(in);
        if (symbol < 0 || in.overran()) return false;
        if (symbol < static_cast<int>(kEndOfBlock)) continue;
        if (symbol == static_cast<int>(kEndOfBlock)) return true;
        if (symbol > static_cast<int>(kLastLengthSymbol)) return false;
        int distance = codes.distances.decode(in);
        if (distance < 0 || distance > static_cast<int>(kLastDistanceSymbol)) return false;
    }
}

// The walk reads a copy of the reader: one held by reference would be stored back after every
// symbol, as the stream's bytes might be it.
bool skipCodedBlock(BitReader& in, const BlockCodes& codes) {
    BitReader local = in;
    bool walked = walkSymbols(local, codes);
    in = local;
    return walked;
}

}  // namespace

std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t size) {
    static const BlockCodes fixed = [] {
        BlockCodes codes;
        buildFixedCodes(codes);
        return codes;
    }();
    BitReader in(data, size);
    BlockCodes dynamic;
    for (;;) {
        LastBlock block;
        block.header = in.position();
        bool last = in.take(1) == 1;
        unsigned type = in.take(2);
        if (type == 0) {
            in.skip(static_cast<unsigned>((8 - in.position() % 8) % 8));
            std::uint32_t length = in.take(16);
            std::uint32_t complement = in.take(16);
            if ((length ^ 0xFFFFu) != complement) return std::nullopt;
            in.skipBytesAfterAligning(length);
        } else if (type == 1) {
            if (!skipCodedBlock(in, fixed)) return std::nullopt;
        } else if (type == 2) {
            if (!readDynamicCodes(in, dynamic) || !skipCodedBlock(in, dynamic)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        if (in.overran()) return std::nullopt;
        if (last) {
            block.end = in.position();
            if ((block.end + 7) / 8 != size) return std::nullopt;
            return block;
        }
    }
}

}  // namespace brennik
