#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brennik {

// Eight bytes, the lowest first, read or written in one move where the machine is little-endian.
inline std::uint64_t loadLittleEndian64(const unsigned char* at) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, sizeof value);
    } else {
        for (std::size_t b = 0; b < sizeof value; ++b) value |= std::uint64_t{at[b]} << (8 * b);
    }
    return value;
}

inline void storeLittleEndian64(unsigned char* at, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, sizeof value);
    } else {
        for (std::size_t b = 0; b < sizeof value; ++b)
            at[b] = static_cast<unsigned char>(value >> (8 * b));
    }
}

}  // namespace brennik
