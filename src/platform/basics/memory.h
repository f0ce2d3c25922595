#pragma once

namespace brennik {

// Makes each large buffer (a long folder listing, its index, a deflated piece kept while it
// waits its turn) go back to the system as soon as it is freed. Without it the allocator keeps,
// after the first big buffer freed, every later one up to that size in the heap, where the memory
// stays with the process once freed.
void returnLargeBuffersWhenFreed();

}  // namespace brennik
