// The last block of a deflate stream as zlib's inflate finds it, stopping at each block's end
// as gzjoin does, and the bytes it inflates to: what the walk of the archiver's own is held
// against.
#pragma once

#include <zlib.h>

#include <array>
#include <optional>
#include <vector>

#include "archiver/deflate_blocks.h"

namespace brennik::testing {

struct ZlibRead {
    std::optional<LastBlock> last;     // none where zlib does not read the stream whole
    std::vector<unsigned char> plain;  // what it inflated, up to where it stopped
};

inline ZlibRead readByZlib(const unsigned char* data, std::size_t size) {
    ZlibRead read;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return read;
    std::array<unsigned char, 1 << 16> sink{};
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    LastBlock block;
    bool endSeen = false;
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = sink.data();
        z.avail_out = static_cast<uInt>(sink.size());
        result = inflate(&z, Z_BLOCK);
        read.plain.insert(read.plain.end(), sink.data(), z.next_out);
        if (result != Z_OK || !(z.data_type & 128)) continue;
        // At the end of a block: of the last one, or else where the next one's header starts.
        std::uint64_t at = std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 7);
        if (z.data_type & 64) {
            block.end = at;
            endSeen = true;
        } else {
            block.header = at;
        }
    }
    bool whole = result == Z_STREAM_END && endSeen && z.total_in == size;
    inflateEnd(&z);
    if (whole) read.last = block;
    return read;
}

}  // namespace brennik::testing
