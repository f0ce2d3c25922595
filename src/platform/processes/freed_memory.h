#pragma once

// How a process that frees large buffers of varying sizes as it goes keeps its memory to what
// it holds.
namespace brennik {

// From now on a large block freed goes back to the system at once, whatever blocks were freed
// before: the allocator would else keep ever larger freed blocks in each thread's heap.
void giveLargeFreedBlocksBackAtOnce();

}  // namespace brennik
