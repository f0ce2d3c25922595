/*
 * Resolves drive letters by reading symbolic links in the table folder, afresh on each call, so
 * changes to the links show at once. linkTarget turns a letter into a host path without looking at
 * what is there; hostRoot adds the check that it is a folder, while label does without it and so
 * still names a drive that is not ready.
 */
#include "platform/files/drive_table.h"


#include <algorithm>
#include <cstdlib>

namespace brennik {

namespace {

// Stops at one character so that "/" itself survives.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

DriveTable::DriveTable(FileSystem& fs, std::string tableFolder, std::string homeFolder)
    : fs_(fs), tableFolder_(std::move(tableFolder)), homeFolder_(std::move(homeFolder)) {}

std::vector<char> DriveTable::letters() const {
    std::vector<char> result;
    auto listed = fs_.listFolder(tableFolder_);
    if (!listed.ok()) return result;
    for (const auto& entry : listed.value) {
        if (entry.name.size() != 2 || entry.name[1] != ':') continue;
        char letter = lowerAscii(entry.name[0]);
        if (letter < 'a' || letter > 'z') continue;
        // Being a link is enough to be listed; the target may be gone, and hostRoot then gives
        // DiskNotReady.
        if (!fs_.readLink(tableFolder_ + "/" + entry.name).ok()) continue;
        if (std::find(result.begin(), result.end(), letter) == result.end()) {
            result.push_back(letter);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

Result<std::string> DriveTable::linkTarget(char letter) const {
    letter = lowerAscii(letter);
    if (letter < 'a' || letter > 'z') return {{}, ErrorNumber::DeviceUnavailable};
    auto target = fs_.readLink(tableFolder_ + "/" + std::string(1, letter) + ":");
    if (!target.ok()) return {{}, ErrorNumber::DeviceUnavailable};
    std::string path = target.value;
    if (path.empty()) return {{}, ErrorNumber::DiskNotReady};
    // A relative target counts from the folder that holds the link, not from the working
    // directory.
    if (path[0] != '/') path = tableFolder_ + "/" + path;
    return {withoutTrailingSlashes(path), ErrorNumber::None};
}

Result<std::string> DriveTable::hostRoot(char letter) const {
    auto target = linkTarget(letter);
    if (!target.ok()) return target;
    FileInfo info = fs_.stat(target.value);
    if (!info.exists || !info.isFolder) return {{}, ErrorNumber::DiskNotReady};
    return target;
}

std::string DriveTable::label(char letter) const {
    auto target = linkTarget(letter);
    if (!target.ok()) return "";
    // What the drive is, not whose: the home folder of the user "root" is no root folder.
    std::string folder = withoutTrailingSlashes(target.value);
    if (folder == "/") return "root";
    if (folder == withoutTrailingSlashes(homeFolder_)) return "home";
    // "/mnt/data" gives "data". This needs the trailing slash gone, or the label would be empty.
    return folder.substr(folder.rfind('/') + 1);
}

}  // namespace brennik
