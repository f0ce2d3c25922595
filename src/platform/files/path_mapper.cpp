/*
 * Translates paths both ways between Windows drives and host folders. toHost first lets normalize
 * settle the drive and fold the components, then walks down from the drive's root, matching each
 * name against what the disk holds. toWindows works on components alone and looks for the drive
 * root that covers the most of them. Nothing is cached, so each call sees the disk and the drive
 * table as they are then.
 */
#include "platform/files/path_mapper.h"

#include "platform/files/host_path.h"

namespace brennik {

std::string WindowsPath::text() const {
    // Needs a lower-case drive letter: 'c' - 'a' + 'A' is 'C'.
    std::string result(1, static_cast<char>(drive - 'a' + 'A'));
    result += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) result += '\\';
        result += components[i];
    }
    return result;
}

namespace {

// Doubled, leading and trailing separators yield empty parts, which appendFolded drops.
std::vector<std::string> splitComponents(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

void appendFolded(std::vector<std::string>& into, const std::vector<std::string>& parts) {
    for (const auto& part : parts) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to take away and is dropped, so a path cannot climb
            // above its drive.
            if (!into.empty()) into.pop_back();
            continue;
        }
        into.push_back(part);
    }
}

std::string join(const std::string& folder, const std::string& name) {
    return hostJoin(folder, name);
}

}  // namespace

PathMapper::PathMapper(FileSystem& fs, const DriveTable& drives, const CurrentFolders& folders)
    : fs_(fs), drives_(drives), folders_(folders) {}

bool PathMapper::isShowable(const std::string& name) {
    return name.find('\\') == std::string::npos;
}

WindowsPath PathMapper::normalize(const std::string& windowsPath) const {
    WindowsPath path;
    std::string rest = windowsPath;
    if (rest.size() >= 2 && rest[1] == ':') {
        path.drive = lowerAscii(rest[0]);
        rest = rest.substr(2);
    } else {
        path.drive = folders_.drive();
    }
    // A drive letter alone does not make a path absolute: with "C:\Docs\x" current on C,
    // "C:..\b.txt" starts from Docs and x, loses x to "..", and ends as "C:\Docs\b.txt".
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (!absolute) {
        std::string currentText = folders_.folderOf(path.drive);
        // substr(2) skips the drive and colon, so the folder's text must begin with them.
        appendFolded(path.components, splitComponents(currentText.substr(2)));
    }
    appendFolded(path.components, splitComponents(rest));
    return path;
}

std::string PathMapper::matchComponent(const std::string& folder, const std::string& name,
                                       bool program) const {
    // readLink also accepts a link whose target is gone, which stat reports as missing. An exact
    // match spares the listing.
    if (fs_.stat(join(folder, name)).exists || fs_.readLink(join(folder, name)).ok()) {
        return name;
    }
    auto listed = fs_.listFolder(folder);
    if (listed.ok()) {
        for (const auto& entry : listed.value) {
            // If several names differ only in case, the first one listed wins.
            if (equalsIgnoringCase(entry.name, name) && isShowable(entry.name)) return entry.name;
        }
        auto executable = program ? withoutExeEnding(name) : std::nullopt;
        if (executable) {
            for (const auto& entry : listed.value) {
                if (equalsIgnoringCase(entry.name, *executable) && !entry.isFolder) {
                    return entry.name;
                }
            }
        }
    }
    // Unmatched names stay as written, so a path to a file yet to be created still comes out.
    return name;
}

Result<std::string> PathMapper::toHost(const std::string& windowsPath, NameRule rule) const {
    WindowsPath path = normalize(windowsPath);
    auto root = drives_.hostRoot(path.drive);
    if (!root.ok()) return root;
    std::string host = root.value;
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        // Only the last component can be a program; a folder "bin.exe" on the way never stands for
        // "bin".
        bool last = i + 1 == path.components.size();
        host =
            join(host, matchComponent(host, path.components[i], last && rule == NameRule::Program));
    }
    return {host, ErrorNumber::None};
}

Result<std::string> PathMapper::toWindows(const std::string& hostPath) const {
    std::string absolute = hostPath;
    if (absolute.empty() || absolute[0] != '/') {
        auto folder = fs_.workingDirectory();
        if (folder.ok()) absolute = join(folder.value, hostPath);
    }
    std::vector<std::string> hostParts;
    appendFolded(hostParts, splitComponents(absolute));

    char bestDrive = 0;
    std::size_t bestLength = 0;
    for (char letter : drives_.letters()) {
        auto root = drives_.hostRoot(letter);
        if (!root.ok()) continue;
        std::vector<std::string> rootParts;
        appendFolded(rootParts, splitComponents(root.value));
        if (rootParts.size() > hostParts.size()) continue;
        // Compares whole components, so a root /home/ann does not hold /home/anna.
        bool within = std::equal(rootParts.begin(), rootParts.end(), hostParts.begin());
        // With C at /home/ann and D at /home/ann/Docs, "/home/ann/Docs/a.txt" becomes "D:\a.txt".
        // A drive at "/" has no components and a length of 0, so the test for no drive yet is what
        // lets it be chosen. On a tie the earlier letter stays.
        if (within && (bestDrive == 0 || rootParts.size() > bestLength)) {
            bestDrive = letter;
            bestLength = rootParts.size();
        }
    }
    if (bestDrive == 0) return {{}, ErrorNumber::FileNotFound};
    WindowsPath path;
    path.drive = bestDrive;
    path.components.assign(hostParts.begin() + static_cast<long>(bestLength), hostParts.end());
    return {path.text(), ErrorNumber::None};
}

}  // namespace brennik
