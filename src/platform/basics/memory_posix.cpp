#include "platform/basics/memory.h"

#include <malloc.h>

namespace brennik {

void returnLargeBuffersWhenFreed() {
    // A fixed threshold also stops glibc from raising it as buffers are freed.
    constexpr int kLargeBuffer = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
}

}  // namespace brennik
