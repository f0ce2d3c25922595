#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"

// Overwriting a file's bytes where they stand, shared by the file system's overwrite and by a
// pending file that is dropped. Internal to the layer: it works on a descriptor.
namespace brennik {

// Whether writing over the open file reaches its old blocks: not on a copy-on-write file system,
// nor where its extents are shared (reflinks, snapshots) or compressed.
OverwriteReach reachOfOverwrite(int fd);

// Writes zeros over every allocated extent of the first size bytes of the open file, holes left
// as they are, and flushes them to the disk. progress is told after each part.
ErrorNumber writeZerosOverData(int fd, std::uint64_t size, const OverwriteProgress& progress,
                               const std::string& path);

}  // namespace brennik
