#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/current_folders.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/files/name_list.h"
#include "platform/files/path_mapper.h"

// The platform's file services on Windows paths: rename, delete, copy, lookup by name, byte
// length, attributes, folder listings, and the current drive and folder. Each returns an error
// number; none throws. The process's working directory follows the current folder of the
// current drive, so a started program inherits it.
namespace brennik {

// Attribute bits as the platform reports them.
enum FileAttribute : int {
    AttributeNormal = 0,
    AttributeReadOnly = 1,
    AttributeHidden = 2,
    AttributeFolder = 16,
    AttributeDevice = 64,  // neither a folder nor a regular file: a pipe, a socket, a device
};

// A file's identity: a file written anew at a path has another one than the file it replaced.
// A file whose content changed has another one too (its size or modification time).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNanos = 0;
    std::uint64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

// How a file's name reaches its content.
struct FileLinks {
    bool symbolicLink = false;  // the name is a link to a file elsewhere
    std::uint64_t names = 1;    // the content's names in the file system (hard links)
};

// What a folder holds that a Windows program may see.
struct FolderContents {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> hiddenFiles;  // what listAllFileNames gives beyond files
};

class FileServices {
  public:
    FileServices(FileSystem& fs, const DriveTable& drives);

    const DriveTable& drives() const { return drives_; }
    const PathMapper& paths() const { return mapper_; }

    Result<std::string> toHost(const std::string& windowsPath) const;
    // The host path of a program: "NAME.exe" also finds the executable "NAME".
    Result<std::string> toHostProgram(const std::string& windowsPath) const;

    // Renames a file; FileAlreadyExists when the new name is taken.
    ErrorNumber rename(const std::string& from, const std::string& to);
    ErrorNumber removeFile(const std::string& path);
    // Writes zeros over a file's bytes where they stand, as FileSystem::overwriteWithZeros.
    Result<OverwriteReach> overwriteWithZeros(const std::string& path,
                                              const OverwriteProgress& progress);
    // Removes a hidden temporary of a run of the archiver that no run writes any more.
    ErrorNumber removeAbandonedTemporary(const std::string& path);
    // Makes the renames and deletions in the folder that holds path lasting: flushes the
    // folder's entries to the disk.
    ErrorNumber syncFolderOf(const std::string& path);
    // The last size bytes of a file, or all of it when it is shorter; a pipe or a device
    // there is no file (FileNotFound) and is never waited on.
    Result<std::string> readEnd(const std::string& path, std::size_t size);
    // The first size bytes of a file, or all of it when it is shorter; as readEnd.
    Result<std::string> readStart(const std::string& path, std::size_t size);
    // Copies over an existing target.
    ErrorNumber copyFile(const std::string& from, const std::string& to);

    // The name of the file that stands at path, "" when none does; an error only when the
    // drive cannot be read.
    Result<std::string> lookupName(const std::string& path);
    // Whether a file (not a folder) stands at path.
    bool fileExists(const std::string& path);
    // Byte length; FileNotFound when there is no file.
    Result<std::uint64_t> length(const std::string& path);
    // The byte length of a program, found as toHostProgram finds it.
    Result<std::uint64_t> programLength(const std::string& path);
    // Which file stands at path; FileNotFound when none does.
    Result<FileIdentity> identity(const std::string& path);
    // Whether the name is a symbolic link, and how many names the content has.
    Result<FileLinks> links(const std::string& path);
    // The whole content of a file.
    Result<std::string> readFile(const std::string& path);
    // Attribute bits; read-only means the owner has no write permission.
    Result<int> attributes(const std::string& path);
    // Sets read-only (AttributeReadOnly) or writable (AttributeNormal).
    ErrorNumber setAttributes(const std::string& path, int attributes);

    // The names of the files in a folder that a Windows program may see: regular files and links
    // to them (no folders, FIFOs, sockets or devices), no hidden files (names beginning with
    // "."), no names holding "\". Unsorted.
    Result<std::vector<std::string>> listFiles(const std::string& folder);
    // Every regular file of a folder, hidden ones included, in one buffer, for a folder that may
    // hold very many. Unsorted.
    Result<NameList> listAllFileNames(const std::string& folder);
    // The subfolders and the files of a folder on the same terms, from one reading. Unsorted.
    Result<FolderContents> listContents(const std::string& folder);

    // The current drive and folder.
    char currentDrive() const { return current_.drive(); }
    std::string currentFolder() const { return current_.folder(); }
    std::string currentFolderOf(char letter) const { return current_.folderOf(letter); }
    // The full Windows path of a folder that can be listed, names as they stand on disk;
    // the drive's error, PathNotFound when it is no folder, or the listing's error.
    Result<std::string> canonicalFolder(const std::string& path);

    // Makes a drive the current one; DeviceUnavailable or DiskNotReady when it cannot be read.
    ErrorNumber changeDrive(char letter);
    // Makes a folder the current folder of its drive; PathNotFound when it is no folder.
    ErrorNumber changeFolder(const std::string& path);
    // Takes the current drive and folder from the process's working directory.
    void adoptWorkingDirectory();

  private:
    // A file (not a folder) at a host path: what stat tells of it, or the error a lookup of a
    // missing file gives.
    struct HostFile {
        std::string path;
        FileInfo info;
    };
    Result<HostFile> fileAt(Result<std::string> host);
    enum class FilePart { Start, End };
    Result<std::string> readPart(const std::string& path, std::size_t size, FilePart part);

    Result<std::vector<FolderEntry>> readFolder(const std::string& folder);
    void followWorkingDirectory();

    FileSystem& fs_;
    const DriveTable& drives_;
    CurrentFolders current_;
    PathMapper mapper_;
};

}  // namespace brennik
