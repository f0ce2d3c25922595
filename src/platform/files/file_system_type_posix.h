#pragma once

#include <sys/statfs.h>

#include <algorithm>
#include <span>

// Which file system holds an open file, by the type number its driver reports. Internal to the
// layer: it works on a descriptor.
namespace brennik {

// Whether the file system of the open file is one of types; false where it cannot be told.
inline bool fileSystemIsOneOf(int fd, std::span<const long> types) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    return std::find(types.begin(), types.end(), static_cast<long>(info.f_type)) != types.end();
}

}  // namespace brennik
