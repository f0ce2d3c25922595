/*
 * Makes and checks folders by what lstat reports, so that a link is judged as a link and not by
 * the folder it points to.
 */
#include "platform/files/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_system.h"

namespace brennik {

namespace {

bool isUsersOwnFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

ErrorNumber makePrivateFolder(const std::string& path) {
    // What stands there decides, whether it was made now or found.
    ::mkdir(path.c_str(), 0700);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errorFromErrno(errno, path);
    if (!isUsersOwnFolder(st)) return ErrorNumber::PermissionDenied;
    // 0755 & 077 is 055, so such a folder is closed to 0700; for 0700 the result is 0 and chmod is
    // not called.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return ErrorNumber::PermissionDenied;
    }
    return ErrorNumber::None;
}

bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && isUsersOwnFolder(st) && (st.st_mode & 077) == 0;
}

}  // namespace brennik
