#pragma once

#include "platform/desktop/system_folders.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_services.h"
#include "platform/files/file_system.h"

namespace brennik {

// The layer on this machine, as each program sets it up: the folders that the environment
// names (created when missing), the drive table, and the file services with the current drive
// and folder taken from the working directory.
struct HostPlatform {
    HostPlatform();

    PosixFileSystem fs;
    SystemFolders folders;
    DriveTable drives;
    FileServices files;
    // Whether the runtime folder is the user's own and private; nothing goes into it otherwise.
    ErrorNumber runtimeFolder = ErrorNumber::None;
};

}  // namespace brennik
