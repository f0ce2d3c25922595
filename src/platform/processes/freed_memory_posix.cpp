#include "platform/processes/freed_memory.h"

#include <malloc.h>

namespace brennik {

void giveLargeFreedBlocksBackAtOnce() {
    // Setting the threshold fixes it: glibc otherwise raises it to each mapped block freed, and
    // blocks below it come from the threads' heaps, which keep them.
    constexpr int kMappedFrom = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

}  // namespace brennik
