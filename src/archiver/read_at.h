#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

// Reads exactly size bytes of an open file from offset; false on an error or an early end.
bool readFullyAt(int fd, std::uint64_t offset, void* data, std::size_t size);

}  // namespace brennik
