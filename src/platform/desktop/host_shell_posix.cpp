/*
 * Carries out the shell's calls on host files, with symbolic links as shortcuts.
 * specialFolderLocation puts a host path into an ItemList, which pathFromItemList translates for
 * Windows-style callers and notifyChange touches. addToRecentDocuments creates a link in the
 * Recent folder, and fileOperation moves or renames entries through move. The public calls report
 * failure in their value and leave the error at None; only the private move returns an error
 * number.
 */
#include "platform/desktop/host_shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/files/host_path.h"

namespace brennik {

namespace {

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself: a shortcut whose target is gone still exists and still takes
// its name.
bool existsAsEntry(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// An empty entry ends the list, and a last entry without its NUL is accepted: "a\0b\0\0" and
// "a\0b" both give a and b.
std::vector<std::string> listEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\0', start);
        if (end == std::string::npos) end = list.size();
        if (end == start) break;
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string nameOnCollision(const std::string& name, int number) {
    // Only the last dot starts the extension: "Notes.txt.lnk" with 2 becomes "Notes.txt (2).lnk".
    // A leading dot belongs to the stem, so ".profile" becomes ".profile (2)".
    auto dot = name.find_last_of('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return stem + " (" + std::to_string(number) + ")" + extension;
}

HostShell::HostShell(FileServices& files, std::string home, std::string configHome,
                     std::string systemFolder)
    : files_(files),
      home_(std::move(home)),
      configHome_(std::move(configHome)),
      systemFolder_(std::move(systemFolder)) {}

namespace {

// Makes the folder and the folders above it that are missing; what cannot be made stays so.
void makeFolders(const std::string& path) {
    // Works from the top down, as mkdir makes one level at a time: "/home", "/home/a", then
    // "/home/a/Desktop". The last round finds no slash and takes the whole path.
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string HostShell::desktopFolder() const {
    // The line XDG_DESKTOP_DIR="$HOME/Desktop", as the desktop's own tools write it.
    std::ifstream dirs(configHome_ + "/user-dirs.dirs");
    std::string line;
    // The first line with an absolute path wins; empty or relative values are passed over. A file
    // that cannot be opened yields no lines, which leaves the default.
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        auto at = line.find(key);
        // Only blanks may stand before the key, so a line commented out with # does not count.
        if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // Replaces the five characters of $HOME: "$HOME/Desktop" becomes home_ + "/Desktop".
        if (value.rfind("$HOME", 0) == 0) value = home_ + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return home_ + "/Desktop";
}

Result<int> HostShell::specialFolderLocation(int folder, ItemList& list) {
    std::string path;
    if (folder == CSIDL_RECENT) {
        path = recentFolder();
        ::mkdir(path.c_str(), 0700);
    } else if (folder == CSIDL_DESKTOPDIRECTORY || folder == CSIDL_DESKTOP) {
        path = desktopFolder();
        // A fresh account has none yet: made as the desktop's own tools make it.
        makeFolders(path);
    } else {
        return {1, ErrorNumber::None};
    }
    // The results of mkdir are not looked at above; this test catches a folder that could not be
    // made, and list stays as it was.
    if (!isFolder(path)) return {1, ErrorNumber::None};
    list.hostPath = path;
    return {0, ErrorNumber::None};
}

Result<bool> HostShell::pathFromItemList(const ItemList& list, std::size_t bufferSize,
                                         std::string& path) {
    auto windows = files_.paths().toWindows(list.hostPath);
    // The extra one is for the closing NUL: a path of 259 characters just fits a buffer of 260.
    if (!windows.ok() || windows.value.size() + 1 > bufferSize) return {false, ErrorNumber::None};
    path = windows.value;
    return {true, ErrorNumber::None};
}

Result<int> HostShell::addToRecentDocuments(const std::string& path) {
    auto target = files_.toHostProgram(path);
    if (!target.ok()) return {0, ErrorNumber::None};
    std::string recent = recentFolder();
    ::mkdir(recent.c_str(), 0700);
    // The ending follows the full file name, so "Notes.txt" gets "Notes.txt.lnk". An older link of
    // that name is removed first, because symlink fails on a name that is taken.
    std::string link = recent + "/" + windowsBaseName(path) + ".lnk";
    ::unlink(link.c_str());
    if (::symlink(target.value.c_str(), link.c_str()) != 0) return {0, ErrorNumber::None};
    // The call has worked when the shortcut stands there now.
    return {existsAsEntry(link) ? 1 : 0, ErrorNumber::None};
}

// rename replaces an existing file at to without asking, so a caller that wants to keep it must
// check beforehand.
ErrorNumber HostShell::move(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return ErrorNumber::None;
    if (errno != EXDEV) return errorFromErrno(errno, from);
    // Another file system: the shortcut is made anew there, as a link and not as its target.
    std::string target(4096, '\0');
    ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return errorFromErrno(errno, from);
    // readlink adds no NUL and returns the length, so the buffer is cut to it. An entry that is no
    // link has already failed above and stays in place.
    target.resize(static_cast<std::size_t>(n));
    ::unlink(to.c_str());
    // The old link goes only after the new one stands, so a failure here still leaves the source.
    if (::symlink(target.c_str(), to.c_str()) != 0) return errorFromErrno(errno, to);
    ::unlink(from.c_str());
    return ErrorNumber::None;
}

// Sources are handled in order and the first failure ends the call; those before it stay moved.
// The non-zero values tell the failed step: 2 for a missing source, 3 for an unusable target, 4
// for a taken name.
Result<int> HostShell::fileOperation(const FileOperation& operation) {
    std::vector<std::string> sources = listEntries(operation.from);
    std::vector<std::string> targets = listEntries(operation.to);
    if (sources.empty() || targets.empty()) return {1, ErrorNumber::None};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto from = files_.toHost(sources[i]);
        if (!from.ok() || !existsAsEntry(from.value)) return {2, ErrorNumber::None};
        std::string to;
        if (operation.func == FO_MOVE) {
            // A move takes the first target as the folder for every source.
            auto folder = files_.toHost(targets[0]);
            if (!folder.ok() || !isFolder(folder.value)) return {3, ErrorNumber::None};
            to = folder.value + "/" + hostBaseName(from.value);
        } else if (operation.func == FO_RENAME) {
            // Sources and targets are paired by position; surplus sources share the last target.
            auto named = files_.toHost(targets[std::min(i, targets.size() - 1)]);
            if (!named.ok()) return {3, ErrorNumber::None};
            to = named.value;
            if (existsAsEntry(to) && (operation.flags & FOF_RENAMEONCOLLISION)) {
                std::string folder = hostParentFolder(to);
                std::string name = hostBaseName(to);
                // Each try numbers the original name, not the previous try: after "Name (2).lnk"
                // comes "Name (3).lnk".
                for (int number = 2; existsAsEntry(to); ++number) {
                    to = folder + "/" + nameOnCollision(name, number);
                }
            } else if (existsAsEntry(to)) {
                return {4, ErrorNumber::None};
            }
        } else {
            return {5, ErrorNumber::None};
        }
        if (failed(move(from.value, to))) return {6, ErrorNumber::None};
    }
    return {0, ErrorNumber::None};
}

// The null times stand for the present moment; the call gives false when the folder cannot be
// touched.
Result<bool> HostShell::notifyChange(const ItemList& list) {
    // File managers watch the folder; a fresh modification time makes those that poll look too.
    return {::utimensat(AT_FDCWD, list.hostPath.c_str(), nullptr, 0) == 0, ErrorNumber::None};
}

}  // namespace brennik
