// The walk over a deflate stream's blocks reads nothing past the data, whatever it holds, and
// finds the last block where zlib's inflate finds it whenever zlib reads the stream whole.
#include <cstdint>

#include "archiver/deflate_blocks.h"
#include "archiver/zlib_last_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    auto found = findLastBlock(data, size);
    auto expected = testing::lastBlockByZlib(data, size);
    if (expected && (!found || found->header != expected->header || found->end != expected->end)) {
        __builtin_trap();
    }
    return 0;
}
