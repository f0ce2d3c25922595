#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error_number.h"

// The host's file services, on host paths. Stands in for the platform's file and folder calls.
// Every call returns an error number instead of throwing. One implementation talks to the host
// (PosixFileSystem); tests wrap it (FileSystemWrapper) to inject one fault at a time.
namespace brennik {

struct FileInfo {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::uint32_t mode = 0;          // permission bits
    std::int64_t modifiedNanos = 0;  // modification time since the epoch
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool isRegularFile = false;
    std::uint64_t linkCount = 0;  // the file's names in the file system (hard links)
};

struct FolderEntry {
    std::string name;
    bool isFolder = false;
    // A regular file, or a link to one; not a folder, a FIFO, a socket or a device.
    bool isRegularFile = false;
};

// A file being written. Bytes reach the disk only after sync().
class WritableFile {
  public:
    virtual ~WritableFile() = default;
    // Appends all of data; DiskFull or PermissionDenied when the host refuses part of it.
    virtual ErrorNumber append(const std::string& data) = 0;
    // Flushes what was appended to the disk.
    virtual ErrorNumber sync() = 0;
    // Closes the file; later calls fail.
    virtual ErrorNumber close() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Metadata of path, following links. exists is false (and error None) when nothing is there.
    virtual FileInfo stat(const std::string& path) = 0;
    // Whether path itself is a symbolic link, and its target text.
    virtual Result<std::string> readLink(const std::string& path) = 0;
    // The entries of a folder, "." and ".." left out; PathNotFound when it is no folder.
    virtual Result<std::vector<FolderEntry>> listFolder(const std::string& path) = 0;
    // Whether a folder's entries could be listed, without listing them.
    virtual ErrorNumber checkListable(const std::string& path) = 0;
    // The whole content of a file.
    virtual Result<std::string> readFile(const std::string& path) = 0;
    // Creates (or truncates) a file for writing with the given permission bits.
    virtual Result<std::unique_ptr<WritableFile>> openForWriting(const std::string& path,
                                                                 std::uint32_t mode) = 0;
    // Renames; FileAlreadyExists when something stands at to (the platform never replaces).
    virtual ErrorNumber rename(const std::string& from, const std::string& to) = 0;
    // Renames over an existing file at to, atomically.
    virtual ErrorNumber replace(const std::string& from, const std::string& to) = 0;
    // Deletes a file (not a folder).
    virtual ErrorNumber removeFile(const std::string& path) = 0;
    // Copies a file's bytes over to, creating or truncating it.
    virtual ErrorNumber copyFile(const std::string& from, const std::string& to) = 0;
    // Sets the permission bits.
    virtual ErrorNumber setMode(const std::string& path, std::uint32_t mode) = 0;
    // Creates a folder and any missing parents with the given permission bits.
    virtual ErrorNumber createFolders(const std::string& path, std::uint32_t mode) = 0;
    // Flushes a folder's entries (after a rename into it) to the disk.
    virtual ErrorNumber syncFolder(const std::string& path) = 0;
    // Creates a symbolic link at path pointing to target.
    virtual ErrorNumber createLink(const std::string& target, const std::string& path) = 0;
    // The process's working directory, and moving it.
    virtual Result<std::string> workingDirectory() = 0;
    virtual ErrorNumber changeWorkingDirectory(const std::string& path) = 0;
};

// The one implementation on the host.
class PosixFileSystem final : public FileSystem {
  public:
    FileInfo stat(const std::string& path) override;
    Result<std::string> readLink(const std::string& path) override;
    Result<std::vector<FolderEntry>> listFolder(const std::string& path) override;
    ErrorNumber checkListable(const std::string& path) override;
    Result<std::string> readFile(const std::string& path) override;
    Result<std::unique_ptr<WritableFile>> openForWriting(const std::string& path,
                                                         std::uint32_t mode) override;
    ErrorNumber rename(const std::string& from, const std::string& to) override;
    ErrorNumber replace(const std::string& from, const std::string& to) override;
    ErrorNumber removeFile(const std::string& path) override;
    ErrorNumber copyFile(const std::string& from, const std::string& to) override;
    ErrorNumber setMode(const std::string& path, std::uint32_t mode) override;
    ErrorNumber createFolders(const std::string& path, std::uint32_t mode) override;
    ErrorNumber syncFolder(const std::string& path) override;
    ErrorNumber createLink(const std::string& target, const std::string& path) override;
    Result<std::string> workingDirectory() override;
    ErrorNumber changeWorkingDirectory(const std::string& path) override;
};

// Maps an errno value of a call on path to the platform's error number.
ErrorNumber errorFromErrno(int errnoValue, const std::string& path);

// Forwards every call; a test overrides the one call it makes fail.
class FileSystemWrapper : public FileSystem {
  public:
    explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

    FileInfo stat(const std::string& p) override { return target_.stat(p); }
    Result<std::string> readLink(const std::string& p) override { return target_.readLink(p); }
    Result<std::vector<FolderEntry>> listFolder(const std::string& p) override {
        return target_.listFolder(p);
    }
    ErrorNumber checkListable(const std::string& p) override { return target_.checkListable(p); }
    Result<std::string> readFile(const std::string& p) override { return target_.readFile(p); }
    Result<std::unique_ptr<WritableFile>> openForWriting(const std::string& p,
                                                         std::uint32_t mode) override {
        return target_.openForWriting(p, mode);
    }
    ErrorNumber rename(const std::string& f, const std::string& t) override {
        return target_.rename(f, t);
    }
    ErrorNumber replace(const std::string& f, const std::string& t) override {
        return target_.replace(f, t);
    }
    ErrorNumber removeFile(const std::string& p) override { return target_.removeFile(p); }
    ErrorNumber copyFile(const std::string& f, const std::string& t) override {
        return target_.copyFile(f, t);
    }
    ErrorNumber setMode(const std::string& p, std::uint32_t m) override {
        return target_.setMode(p, m);
    }
    ErrorNumber createFolders(const std::string& p, std::uint32_t m) override {
        return target_.createFolders(p, m);
    }
    ErrorNumber syncFolder(const std::string& p) override { return target_.syncFolder(p); }
    ErrorNumber createLink(const std::string& t, const std::string& p) override {
        return target_.createLink(t, p);
    }
    Result<std::string> workingDirectory() override { return target_.workingDirectory(); }
    ErrorNumber changeWorkingDirectory(const std::string& p) override {
        return target_.changeWorkingDirectory(p);
    }

  protected:
    FileSystem& target() { return target_; }

  private:
    FileSystem& target_;
};

}  // namespace brennik
