#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"

namespace brennik {

// Writes content to path so that path always holds either its old or its new whole content:
// a temporary file in the same folder is written, flushed and renamed over path, and the folder
// is flushed. A path that is a symbolic link is saved through to the file it points at, the
// link left as it is. Returns None, or the first error; on an error path is unchanged and the
// temporary file is gone.
ErrorNumber saveAtomically(FileSystem& fs, const std::string& path, const std::string& content,
                           std::uint32_t mode = 0644);

// Removes the temporaries that saves of path by processes which have ended left in its folder
// ("<name>.tmp-<process>-<n>"); the number removed.
int removeStaleSaveTemporaries(FileSystem& fs, const std::string& path);

}  // namespace brennik
