/*
 * Works out the per-user folders from environment variables with fixed fallbacks, and later
 * creates them. systemFoldersFromEnvironment only fills in path strings and creates nothing. The
 * two prepare functions take those strings: one makes the settings folder and the drive links, the
 * other the private runtime folder.
 */
#include "platform/desktop/system_folders.h"

#include "platform/files/host_path.h"
#include "platform/files/private_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace brennik {

namespace {

// Unset and set-to-nothing both give an empty string, so callers need to test only for empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return "/";
}

}  // namespace

SystemFolders systemFoldersFromEnvironment() {
    SystemFolders folders;
    folders.home = homeFolder();
    folders.config = environment("XDG_CONFIG_HOME");
    if (folders.config.empty()) folders.config = folders.home + "/.config";
    folders.system = folders.config + "/brennik";
    std::string runtime = environment("XDG_RUNTIME_DIR");
    // User 1000 without XDG_RUNTIME_DIR gets /tmp/brennik-1000; the number keeps users apart in
    // the shared /tmp.
    folders.runtime =
        runtime.empty() ? "/tmp/brennik-" + std::to_string(::getuid()) : runtime + "/brennik";
    folders.driveTable = folders.system + "/dosdevices";
    std::string cache = environment("XDG_CACHE_HOME");
    folders.thumbnails = (cache.empty() ? folders.home + "/.cache" : cache) + "/thumbnails";
    return folders;
}

ErrorNumber prepareSystemFolders(FileSystem& fs, const SystemFolders& folders) {
    ErrorNumber e = fs.createFolders(folders.system, 0755);
    if (failed(e)) return e;
    // The default links are made only together with their folder, so a drive link that the user
    // removed later does not come back at the next start.
    if (!fs.stat(folders.driveTable).exists) {
        e = fs.createFolders(folders.driveTable, 0755);
        if (failed(e)) return e;
        fs.createLink(folders.home, folders.driveTable + "/c:");
        fs.createLink("/", folders.driveTable + "/z:");
    }
    return ErrorNumber::None;
}

ErrorNumber prepareRuntimeFolder(FileSystem& fs, const SystemFolders& folders) {
    // A runtime folder that another user made, or a link to one, could be used to fake our
    // locks and windows.
    fs.createFolders(hostParentFolder(folders.runtime), 0700);
    return makePrivateFolder(folders.runtime);
}

}  // namespace brennik
