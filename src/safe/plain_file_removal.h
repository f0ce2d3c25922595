#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_services.h"

// How a locked file's plain copy leaves the disk, once its safe file is durable and recorded:
// it takes a hidden name of the program's own, its bytes are overwritten with zeros where they
// stand and flushed, then it is removed. A lock cut short in between leaves the hidden name,
// which the start-up finishes.
namespace brennik {

enum class PlainFileEnd {
    Overwritten,     // its bytes were overwritten where they stood, then it was removed
    NotInPlace,      // removed; its disk writes elsewhere than the old blocks (copy on write)
    NotOverwritten,  // removed, or left to the next start under its hidden name; the overwrite
                     // itself failed (a disk error, a full disk, a disk made read-only)
    Stays,           // it could not take its hidden name nor be removed: it stands as it stood
};

// Whether a plain file left this disk with its old bytes overwritten.
inline bool leftNoBytes(PlainFileEnd end) { return end == PlainFileEnd::Overwritten; }

// The hidden name the plain file takes in its folder: ".brennik-<process>.wipe".
std::string wipeName();
// Whether a file's name is one wipeName() gives, of any process.
bool isWipeName(std::string_view name);

// Overwrites and removes the plain file at the Windows path; progress is told as it goes.
PlainFileEnd removePlainFile(FileServices& files, const std::string& plainPath,
                             const OverwriteProgress& progress);

// Finishes the removal that a lock cut short, of the file at the Windows path under its wipe
// name: true when it is gone.
bool finishPlainFileRemoval(FileServices& files, const std::string& path);

}  // namespace brennik
