/*
 * Carries out file and folder calls given as Windows paths: each path is mapped to a host path,
 * which then goes to the FileSystem. A path that cannot be mapped ends the call before the file
 * itself is touched, mostly with the mapper's own error. The current drive and folders live in
 * current_; the methods that change them on request then call followWorkingDirectory, which moves
 * the process's working directory along, while adoptWorkingDirectory goes the other way.
 */
#include "platform/files/file_services.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/host_path.h"

namespace brennik {

namespace {

// Hidden names begin with "."; a name holding "\\" has no Windows path.
bool isShown(const std::string& name, bool hidden) {
    // A name that the mapper cannot show stays out even when hidden names are wanted.
    return (hidden || !name.starts_with('.')) && PathMapper::isShowable(name);
}

// A regular file (or a link to one) that a listing gives, hidden ones where hidden.
bool isListedFile(const FolderEntry& entry, bool hidden) {
    return entry.isRegularFile && isShown(entry.name, hidden);
}

}  // namespace

FileServices::FileServices(FileSystem& fs, const DriveTable& drives)
    : fs_(fs), drives_(drives), mapper_(fs, drives, current_) {}

Result<std::string> FileServices::toHost(const std::string& windowsPath) const {
    return mapper_.toHost(windowsPath);
}

Result<std::string> FileServices::toHostProgram(const std::string& windowsPath) const {
    return mapper_.toHost(windowsPath, NameRule::Program);
}

ErrorNumber FileServices::rename(const std::string& from, const std::string& to) {
    auto hostFrom = toHost(from);
    if (!hostFrom.ok()) return hostFrom.error;
    auto hostTo = toHost(to);
    if (!hostTo.ok()) return hostTo.error;
    FileInfo source = fs_.stat(hostFrom.value);
    // stat follows links, so a link whose target is gone looks missing. readLink finds the link
    // itself, which can still be renamed.
    if (!source.exists && !fs_.readLink(hostFrom.value).ok()) {
        return errorFromErrno(ENOENT, hostFrom.value);
    }
    return fs_.rename(hostFrom.value, hostTo.value);
}

ErrorNumber FileServices::removeFile(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return host.error;
    return fs_.removeFile(host.value);
}

Result<OverwriteReach> FileServices::overwriteWithZeros(const std::string& path,
                                                        const OverwriteProgress& progress) {
    auto host = toHost(path);
    // The reach is only a filler here; the error tells that nothing was overwritten.
    if (!host.ok()) return {OverwriteReach::InPlace, host.error};
    return fs_.overwriteWithZeros(host.value, progress);
}

ErrorNumber FileServices::removeAbandonedTemporary(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return host.error;
    return fs_.removeAbandonedTemporary(host.value);
}

ErrorNumber FileServices::syncFolderOf(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return host.error;
    // A file's name is an entry of its parent, so the parent is what gets flushed.
    return fs_.syncFolder(hostParentFolder(host.value));
}

Result<std::string> FileServices::readEnd(const std::string& path, std::size_t size) {
    return readPart(path, size, FilePart::End);
}

Result<std::string> FileServices::readStart(const std::string& path, std::size_t size) {
    return readPart(path, size, FilePart::Start);
}

// Shared by readStart and readEnd. A file shorter than size is no error: the caller gets all it
// has, and an empty file gives an empty string.
Result<std::string> FileServices::readPart(const std::string& path, std::size_t size,
                                           FilePart part) {
    auto host = toHost(path);
    if (!host.ok()) return {{}, host.error};
    ReadOpening opening = fs_.openForReading(host.value, LinkPolicy::Follow);
    if (failed(opening.error)) return {{}, opening.error};
    // An opening with neither an error nor a file counts as not found, so the null pointer is not
    // used below.
    if (!opening.file) return {{}, ErrorNumber::FileNotFound};
    // The size is asked of the open file, not of the path again, so a file renamed over the path
    // meanwhile cannot mix its size with the old file's bytes.
    auto stamp = opening.file->stamp();
    if (!stamp.ok()) return {{}, stamp.error};
    // Capping the length first keeps the offset from going below zero. The last 100 bytes of a
    // 250-byte file start at 150; with a 40-byte file, length is 40 and the offset 0.
    std::uint64_t length = std::min<std::uint64_t>(size, stamp.value.size);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::uint64_t offset = part == FilePart::End ? stamp.value.size - length : 0;
    auto read = opening.file->readAt(offset, bytes.data(), bytes.size());
    if (!read.ok()) return {{}, read.error};
    // The file may have shrunk since its size was taken; cutting to what was read drops the zero
    // bytes left over from the buffer.
    bytes.resize(read.value);
    return {bytes, ErrorNumber::None};
}

ErrorNumber FileServices::copyFile(const std::string& from, const std::string& to) {
    auto hostFrom = toHost(from);
    if (!hostFrom.ok()) return hostFrom.error;
    auto hostTo = toHost(to);
    if (!hostTo.ok()) return hostTo.error;
    return fs_.copyFile(hostFrom.value, hostTo.value);
}

// No match is an empty name without an error, and a folder counts as no match. Only a path that
// cannot be mapped gives an error.
Result<std::string> FileServices::lookupName(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return host;
    FileInfo info = fs_.stat(host.value);
    if (!info.exists || info.isFolder) return {"", ErrorNumber::None};
    return {hostBaseName(host.value), ErrorNumber::None};
}

bool FileServices::fileExists(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return false;
    FileInfo info = fs_.stat(host.value);
    return info.exists && !info.isFolder;
}

// Takes the result of the mapping, so that callers choose between toHost and toHostProgram and a
// mapping error passes straight through. A folder is reported just like a missing file.
Result<FileServices::HostFile> FileServices::fileAt(Result<std::string> host) {
    if (!host.ok()) return {{}, host.error};
    FileInfo info = fs_.stat(host.value);
    if (!info.exists || info.isFolder) return {{}, errorFromErrno(ENOENT, host.value)};
    return {{std::move(host.value), info}, ErrorNumber::None};
}

Result<std::uint64_t> FileServices::length(const std::string& path) {
    auto file = fileAt(toHost(path));
    // After an error the value is an empty HostFile, so the length is 0 beside the error.
    return {file.value.info.size, file.error};
}

Result<std::uint64_t> FileServices::programLength(const std::string& path) {
    auto file = fileAt(toHostProgram(path));
    return {file.value.info.size, file.error};
}

Result<FileIdentity> FileServices::identity(const std::string& path) {
    auto file = fileAt(toHost(path));
    if (!file.ok()) return {{}, file.error};
    const FileInfo& info = file.value.info;
    // Device and inode tell which file it is; time and size show a rewrite in place. Two hard
    // links to one file give equal identities.
    return {{info.device, info.inode, info.modifiedNanos, info.size}, ErrorNumber::None};
}

Result<std::string> FileServices::readFile(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return {{}, host.error};
    return fs_.readFile(host.value);
}

Result<FileLinks> FileServices::links(const std::string& path) {
    auto file = fileAt(toHost(path));
    if (!file.ok()) return {{}, file.error};
    // The stat in fileAt went through any link, so linkCount is the target's, while readLink asks
    // about the path itself.
    return {{fs_.readLink(file.value.path).ok(), file.value.info.linkCount}, ErrorNumber::None};
}

Result<int> FileServices::attributes(const std::string& path) {
    auto host = toHost(path);
    if (!host.ok()) return {0, host.error};
    FileInfo info = fs_.stat(host.value);
    if (!info.exists) return {0, errorFromErrno(ENOENT, host.value)};
    int bits = AttributeNormal;
    // Only the owner's write bit counts: 0444 and 0464 are read-only, 0644 is not.
    if ((info.mode & 0200) == 0) bits |= AttributeReadOnly;
    if (hostBaseName(host.value).starts_with('.')) bits |= AttributeHidden;
    if (info.isFolder) bits |= AttributeFolder;
    if (!info.isFolder && !info.isRegularFile) bits |= AttributeDevice;
    return {bits, ErrorNumber::None};
}

ErrorNumber FileServices::setAttributes(const std::string& path, int attributes) {
    auto host = toHost(path);
    if (!host.ok()) return host.error;
    FileInfo info = fs_.stat(host.value);
    if (!info.exists) return errorFromErrno(ENOENT, host.value);
    // Setting read-only clears the write bits of owner, group and others, but clearing it gives
    // back the owner's alone: 0664 becomes 0444, then 0644. The other attribute bits have no
    // effect here.
    std::uint32_t mode =
        (attributes & AttributeReadOnly) ? (info.mode & ~0222u) : (info.mode | 0200u);
    // A file that has them already is not touched: it may be an installed package's.
    if (mode == info.mode) return ErrorNumber::None;
    return fs_.setMode(host.value, mode);
}

Result<std::vector<FolderEntry>> FileServices::readFolder(const std::string& folder) {
    auto host = toHost(folder);
    if (!host.ok()) return {{}, host.error};
    return fs_.listFolder(host.value);
}

Result<std::vector<std::string>> FileServices::listFiles(const std::string& folder) {
    auto listed = readFolder(folder);
    if (!listed.ok()) return {{}, listed.error};
    std::vector<std::string> names;
    names.reserve(listed.value.size());
    for (auto& entry : listed.value) {
        if (isListedFile(entry, false)) names.push_back(std::move(entry.name));
    }
    return {std::move(names), ErrorNumber::None};
}

Result<NameList> FileServices::listAllFileNames(const std::string& folder) {
    auto host = toHost(folder);
    if (!host.ok()) return {{}, host.error};
    NameList names;
    // A folder's own size is about what its names take on most file systems (entries of a name
    // and a few bytes each): a hint for the room, never a bound.
    constexpr std::uint64_t kMostReserved = std::uint64_t{64} << 20;
    FileInfo folderInfo = fs_.stat(host.value);
    if (folderInfo.isFolder) {
        // Allows one name per 24 bytes: a folder size of 48000 asks for room for 2000 names. The
        // cap keeps a huge reported size from claiming memory up front.
        auto hinted = static_cast<std::size_t>(std::min(folderInfo.size, kMostReserved));
        names.reserve(hinted, hinted / 24);
    }
    ErrorNumber error = fs_.visitFolder(host.value, [&](const FolderEntry& entry) {
        if (isListedFile(entry, true)) names.add(entry.name);
    });
    // A visit that fails part way gives no names at all, rather than a list that looks complete.
    if (failed(error)) return {{}, error};
    return {std::move(names), ErrorNumber::None};
}

Result<FolderContents> FileServices::listContents(const std::string& folder) {
    auto listed = readFolder(folder);
    if (!listed.ok()) return {{}, listed.error};
    FolderContents contents;
    contents.files.reserve(listed.value.size());
    for (auto& entry : listed.value) {
        if (!isShown(entry.name, true)) continue;
        // Names without a Windows path are gone by now, so this test fails only for a leading dot.
        // Hidden folders are left out of the result altogether.
        if (!isShown(entry.name, false)) {
            if (entry.isRegularFile) contents.hiddenFiles.push_back(std::move(entry.name));
            continue;
        }
        if (entry.isFolder) contents.folders.push_back(std::move(entry.name));
        // A folder is never also a regular file, so the name is moved out at most once. A FIFO or
        // a socket lands in neither list.
        if (entry.isRegularFile) contents.files.push_back(std::move(entry.name));
    }
    return {std::move(contents), ErrorNumber::None};
}

ErrorNumber FileServices::changeDrive(char letter) {
    // Checked before current_ changes, so a drive that is unavailable or not ready leaves the
    // current one in place.
    auto root = drives_.hostRoot(letter);
    if (!root.ok()) return root.error;
    current_.setDrive(letter);
    followWorkingDirectory();
    return ErrorNumber::None;
}

Result<std::string> FileServices::canonicalFolder(const std::string& path) {
    WindowsPath full = mapper_.normalize(path);
    auto host = toHost(full.text());
    if (!host.ok()) return host;
    FileInfo info = fs_.stat(host.value);
    if (!info.exists || !info.isFolder) return {{}, ErrorNumber::PathNotFound};
    // Refuses a folder that exists but cannot be listed now, before it becomes the current one.
    if (ErrorNumber e = fs_.checkListable(host.value); failed(e)) return {{}, e};
    // Kept as the names stand on disk, whatever case the caller typed.
    auto onDisk = mapper_.toWindows(host.value);
    bool sameDrive = onDisk.ok() && lowerAscii(onDisk.value[0]) == full.drive;
    return {sameDrive ? onDisk.value : full.text(), ErrorNumber::None};
}

ErrorNumber FileServices::changeFolder(const std::string& path) {
    auto folder = canonicalFolder(path);
    if (!folder.ok()) return folder.error;
    // Sets the folder of the drive in the path, which need not be the current drive. With C
    // current, a change to D:\Docs is remembered for D, and the working directory stays with C's
    // folder.
    current_.setFolder(folder.value);
    followWorkingDirectory();
    return ErrorNumber::None;
}

void FileServices::adoptWorkingDirectory() {
    auto folder = fs_.workingDirectory();
    if (!folder.ok()) return;
    auto windows = mapper_.toWindows(folder.value);
    // A working directory that no drive reaches leaves the current drive and folder as they were.
    if (!windows.ok()) return;
    current_.setDrive(windows.value[0]);
    current_.setFolder(windows.value);
}

// Reads the current drive's folder from current_, so callers must update that first.
void FileServices::followWorkingDirectory() {
    auto host = toHost(current_.folder());
    // A folder that cannot be entered leaves the working directory where it was.
    if (host.ok()) fs_.changeWorkingDirectory(host.value);
}

}  // namespace brennik
