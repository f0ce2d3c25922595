#pragma once

#include <memory>
#include <string>

#include "archiver/archiver_status.h"
#include "platform/files/file_system.h"

// The files the archiver writes: anonymous until whole and checked, then named and flushed.
namespace brennik {

// Starts the file that will be folder/name, owner-only.
ArchiverOutcome openOutput(FileSystem& fs, const std::string& folder, const std::string& name,
                           TemporaryKind kind, std::unique_ptr<PendingFile>& file);

// Gives a whole, flushed file its name, then flushes the folder. A failure to name it is a
// failure with no name left behind; once named, the file stands whole, so a folder that cannot
// be flushed is said as a warning and the outcome is a success.
ArchiverOutcome commitOutput(FileSystem& fs, PendingFile& file, const std::string& folder,
                             const std::string& target);

// Removes the temporaries in folder that runs of the archiver left when they were killed.
void removeStaleTemporaries(FileSystem& fs, const std::string& folder);

}  // namespace brennik
