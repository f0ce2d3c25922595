/*
 * Cuts and joins paths purely as text, at the last separator, without asking the disk what stands
 * there.
 */
#include "platform/files/host_path.h"

namespace brennik {

std::string hostBaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hostParentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a.txt" the slash is at 0 and cutting there would leave an empty string, so the root is
    // named.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string hostJoin(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string windowsBaseName(const std::string& path) {
    auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace brennik
