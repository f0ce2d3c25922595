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
// as they are, and flushes them to the disk; then writes over its record's room as
// writeZerosOverRecordRoom does. progress is told after each part.
ErrorNumber writeZerosOverData(int fd, std::uint64_t size, const OverwriteProgress& progress,
                               const std::string& path);

// Cuts the open file to nothing and grows it again by small writes of zeros to one block, then
// flushes it: a file system that kept the file's first bytes inside its own record of the file
// while it was small (NTFS) writes over them there, where no write to its data reaches. The file
// is left as one block of zeros.
ErrorNumber writeZerosOverRecordRoom(int fd, const std::string& path);

}  // namespace brennik
