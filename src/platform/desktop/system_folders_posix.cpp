#include "platform/desktop/system_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brennik {

namespace {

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

// A runtime folder that another user made, or a link to one, could be used to fake our locks
// and windows. One of ours that is merely open to others is closed.
ErrorNumber makePrivateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errorFromErrno(errno, path);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return ErrorNumber::PermissionDenied;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return ErrorNumber::PermissionDenied;
    }
    return ErrorNumber::None;
}

}  // namespace

SystemFolders systemFoldersFromEnvironment() {
    SystemFolders folders;
    folders.home = homeFolder();
    folders.config = environment("XDG_CONFIG_HOME");
    if (folders.config.empty()) folders.config = folders.home + "/.config";
    folders.system = folders.config + "/brennik";
    std::string runtime = environment("XDG_RUNTIME_DIR");
    folders.runtime =
        runtime.empty() ? "/tmp/brennik-" + std::to_string(::getuid()) : runtime + "/brennik";
    folders.driveTable = folders.system + "/dosdevices";
    return folders;
}

ErrorNumber prepareSystemFolders(FileSystem& fs, const SystemFolders& folders) {
    ErrorNumber e = fs.createFolders(folders.system, 0755);
    if (failed(e)) return e;
    if (!fs.stat(folders.driveTable).exists) {
        e = fs.createFolders(folders.driveTable, 0755);
        if (failed(e)) return e;
        fs.createLink(folders.home, folders.driveTable + "/c:");
        fs.createLink("/", folders.driveTable + "/z:");
    }
    return ErrorNumber::None;
}

ErrorNumber prepareRuntimeFolder(FileSystem& fs, const SystemFolders& folders) {
    // What stands there decides, whether it was made now or found.
    fs.createFolders(folders.runtime, 0700);
    return makePrivateFolder(folders.runtime);
}

}  // namespace brennik
