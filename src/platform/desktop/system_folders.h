#pragma once

#include <string>

#include "platform/files/file_system.h"

// Where the platform keeps things: stands in for the Windows folder (bare-named profile files),
// the per-user runtime state and the drive table.
namespace brennik {

struct SystemFolders {
    std::string home;        // the user's home folder; drive C: by default
    std::string config;      // $XDG_CONFIG_HOME (default ~/.config): the desktop's settings
    std::string system;      // $XDG_CONFIG_HOME/brennik: where bare-named settings files live
    std::string runtime;     // $XDG_RUNTIME_DIR/brennik, mode 0700: locks and the window registry
    std::string driveTable;  // <system>/dosdevices: one link per drive letter
    std::string thumbnails;  // $XDG_CACHE_HOME/thumbnails (default ~/.cache/thumbnails)
};

// The folders as the environment names them (HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR), with the XDG defaults; without XDG_RUNTIME_DIR the runtime folder is
// /tmp/brennik-<uid>.
SystemFolders systemFoldersFromEnvironment();

// Creates the system folder and, when there is none, the default drive table (c: -> home,
// z: -> /). Returns the first error.
ErrorNumber prepareSystemFolders(FileSystem& fs, const SystemFolders& folders);

// Creates the runtime folder for the owner only, or closes one of the user's that is open to
// others. PermissionDenied when it is not the user's own folder (another user's, a link, a file):
// nothing may then be kept in it.
ErrorNumber prepareRuntimeFolder(FileSystem& fs, const SystemFolders& folders);

}  // namespace brennik
