// The walk over a deflate stream's blocks reads nothing past the data, whatever it holds. Held
// against the bytes zlib's inflate gives, it finds the last block where zlib does whenever zlib
// reads the stream whole, and none where zlib stops; and where it finds one, the extract's own
// inflate gives those bytes too, so a stream the walk vouches for is one the extract reads.
#include <cstdint>
#include <vector>

#include "archiver/deflate_blocks.h"
#include "archiver/deflate_engine.h"
#include "archiver/zlib_last_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    const testing::ZlibRead read = testing::readByZlib(data, size);
    auto found = findLastBlock(data, size, read.plain.data(), read.plain.size());
    const auto& expected = read.last;
    if (expected.has_value() != found.has_value()) __builtin_trap();
    if (!found) return 0;
    if (found->header != expected->header || found->end != expected->end) __builtin_trap();
    std::vector<unsigned char> inflated;
    if (!inflatePiece(data, size, true, read.plain.size(), inflated) || inflated != read.plain) {
        __builtin_trap();
    }
    return 0;
}
