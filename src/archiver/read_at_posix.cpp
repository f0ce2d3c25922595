/*
 * Loops over pread until the whole range is in, without moving the descriptor's file position.
 */
#include "archiver/read_at.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace brennik {

bool readFullyAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early; data may then be partly filled.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace brennik
