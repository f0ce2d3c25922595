/*
 * Remembers one folder per drive in a map keyed by lower-case letter, so "C" and "c" share an
 * entry.
 */
#include "platform/files/current_folders.h"

#include "platform/files/drive_table.h"

namespace brennik {

std::string CurrentFolders::folderOf(char letter) const {
    letter = lowerAscii(letter);
    auto found = folders_.find(letter);
    if (found != folders_.end()) return found->second;
    // A drive with no entry yet stands at its root: 'd' gives "D:\".
    return std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":\\";
}

void CurrentFolders::setDrive(char letter) { drive_ = lowerAscii(letter); }

void CurrentFolders::setFolder(const std::string& windowsPath) {
    if (windowsPath.size() < 3) return;
    folders_[lowerAscii(windowsPath[0])] = windowsPath;
}

}  // namespace brennik
