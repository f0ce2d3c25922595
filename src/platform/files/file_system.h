#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basics/error_number.h"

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

// How far writing over a file reaches: the blocks that hold its bytes, or only new ones beside
// them, which leaves the old bytes in the disk's free space.
enum class OverwriteReach { InPlace, NotInPlace };

// Told after each part of an overwrite: the bytes written over so far, of how many.
using OverwriteProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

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

// What a file is at one moment, read from its open descriptor: a change to its content or
// its metadata changes the stamp.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint32_t mode = 0;  // permission bits
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    long changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// A regular file open for reading, in order from its start or at any offset.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    // Fills data from where the last read ended, as far as the file goes: the count read.
    virtual Result<std::size_t> read(void* data, std::size_t size) = 0;
    // Fills data from offset, as far as the file goes: the count read.
    virtual Result<std::size_t> readAt(std::uint64_t offset, void* data, std::size_t size) = 0;
    // What the file is now.
    virtual Result<FileStamp> stamp() = 0;
};

// Whether opening a path goes on to what a symbolic link there points at.
enum class LinkPolicy { Follow, Refuse };
// What stands at a path opened for reading.
enum class FileKind { RegularFile, Link, Other };

// An open for reading: the file, or why there is none (an error number, or something that is
// no regular file standing there, which is never waited on).
struct ReadOpening {
    std::unique_ptr<ReadableFile> file;
    ErrorNumber error = ErrorNumber::None;
    FileKind kind = FileKind::RegularFile;
};

// A file written in a folder, owner-only, that has no name until commit(): a failure or a kill
// before it leaves nothing behind. Where the file system has no anonymous files it is written
// under a hidden temporary name that the next run may remove.
class PendingFile {
  public:
    virtual ~PendingFile() = default;
    // Writes all of data at offset; DiskFull or PermissionDenied when the host refuses part.
    virtual ErrorNumber writeAt(const void* data, std::size_t size, std::uint64_t offset) = 0;
    // The bytes written so far as the file system holds them, as another program that opened
    // the file would read them. The writer's own descriptor may see other bytes: a FUSE driver
    // (fusefat) can leave the kernel a stale copy of the last page that only an open replaces.
    virtual Result<std::unique_ptr<ReadableFile>> openReadBack() = 0;
    // Leaves size zero bytes at offset without writing them where nothing is written from there
    // on: the file's end moves on, and the finish leaves a hole where the file system makes
    // holes (elsewhere it writes the zeros itself). Written zeros elsewhere.
    virtual ErrorNumber leaveZerosAt(std::uint64_t offset, std::size_t size) = 0;
    // Has the host start writing that range to the disk, without waiting for it.
    virtual void startWriteBack(std::uint64_t offset, std::size_t size) = 0;
    // Sets the permission bits and, where given, the modification time (seconds since 1970),
    // then flushes the file's bytes to the disk.
    virtual ErrorNumber finish(std::uint32_t mode, std::optional<std::int64_t> modified) = 0;
    // Gives the file its name, replacing a file that stands there. The folder's entry is not
    // flushed: syncFolder() does that.
    virtual ErrorNumber commit() = 0;
    // The bytes written so far: one past the furthest written.
    virtual std::uint64_t size() const = 0;
    // Writes zeros over what was written and flushes them, for a file that will not be
    // committed: the blocks it leaves free then hold none of its bytes. Nothing is written where
    // that would not reach them (copy on write).
    virtual ErrorNumber overwriteWritten() = 0;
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
    // Hands each entry of a folder to visit as it is read, on listFolder's terms, without
    // keeping them; the entry is valid during the call only.
    virtual ErrorNumber visitFolder(const std::string& path,
                                    const std::function<void(const FolderEntry&)>& visit) {
        auto listed = listFolder(path);
        for (const FolderEntry& entry : listed.value) visit(entry);
        return listed.error;
    }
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
    // Writes zeros over every allocated extent of the regular file at path, where its bytes
    // stand on the disk, holes left as holes, and flushes them; then over the room its file
    // system may have kept its first bytes in (NTFS keeps a small file inside its own record),
    // which leaves the file one block of zeros, to be removed. NotInPlace, with nothing written,
    // where writing would not reach the old blocks (a copy-on-write file system, extents shared
    // with another file or compressed). A link, a file of several names or anything but a
    // regular file is refused (PathFileAccessError), and never waited on.
    virtual Result<OverwriteReach> overwriteWithZeros(const std::string& path,
                                                      const OverwriteProgress& progress) = 0;
    // Removes a pending file's hidden temporary that no run writes any more (its writer holds it
    // locked until it ends, however it ends); PermissionDenied while one does, as the platform
    // refuses to delete a file that is open.
    virtual ErrorNumber removeAbandonedTemporary(const std::string& path) = 0;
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
    // Opens a regular file for reading. A pipe, a device or a folder there is reported as
    // FileKind::Other without waiting on it; a link as FileKind::Link when links are refused.
    virtual ReadOpening openForReading(const std::string& path, LinkPolicy links) = 0;
    // Starts a pending file that commit() names folder/name; temporaryName is its hidden name
    // in folder where the file system has no anonymous files.
    virtual Result<std::unique_ptr<PendingFile>> createPending(
        const std::string& folder, const std::string& name, const std::string& temporaryName) = 0;
};

// The one implementation on the host.
class PosixFileSystem final : public FileSystem {
  public:
    FileInfo stat(const std::string& path) override;
    Result<std::string> readLink(const std::string& path) override;
    Result<std::vector<FolderEntry>> listFolder(const std::string& path) override;
    ErrorNumber visitFolder(const std::string& path,
                            const std::function<void(const FolderEntry&)>& visit) override;
    ErrorNumber checkListable(const std::string& path) override;
    Result<std::string> readFile(const std::string& path) override;
    Result<std::unique_ptr<WritableFile>> openForWriting(const std::string& path,
                                                         std::uint32_t mode) override;
    ErrorNumber rename(const std::string& from, const std::string& to) override;
    ErrorNumber replace(const std::string& from, const std::string& to) override;
    ErrorNumber removeFile(const std::string& path) override;
    Result<OverwriteReach> overwriteWithZeros(const std::string& path,
                                              const OverwriteProgress& progress) override;
    ErrorNumber removeAbandonedTemporary(const std::string& path) override;
    ErrorNumber copyFile(const std::string& from, const std::string& to) override;
    ErrorNumber setMode(const std::string& path, std::uint32_t mode) override;
    ErrorNumber createFolders(const std::string& path, std::uint32_t mode) override;
    ErrorNumber syncFolder(const std::string& path) override;
    ErrorNumber createLink(const std::string& target, const std::string& path) override;
    Result<std::string> workingDirectory() override;
    ErrorNumber changeWorkingDirectory(const std::string& path) override;
    ReadOpening openForReading(const std::string& path, LinkPolicy links) override;
    Result<std::unique_ptr<PendingFile>> createPending(const std::string& folder,
                                                       const std::string& name,
                                                       const std::string& temporaryName) override;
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
    Result<OverwriteReach> overwriteWithZeros(const std::string& p,
                                              const OverwriteProgress& progress) override {
        return target_.overwriteWithZeros(p, progress);
    }
    ErrorNumber removeAbandonedTemporary(const std::string& p) override {
        return target_.removeAbandonedTemporary(p);
    }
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
    ReadOpening openForReading(const std::string& p, LinkPolicy links) override {
        return target_.openForReading(p, links);
    }
    Result<std::unique_ptr<PendingFile>> createPending(const std::string& folder,
                                                       const std::string& name,
                                                       const std::string& temporaryName) override {
        return target_.createPending(folder, name, temporaryName);
    }

  protected:
    FileSystem& target() { return target_; }

  private:
    FileSystem& target_;
};

}  // namespace brennik

namespace brennik {

// Forwards every call of a pending file; a test overrides the one that fails.
class PendingFileWrapper : public PendingFile {
  public:
    explicit PendingFileWrapper(std::unique_ptr<PendingFile> target) : target_(std::move(target)) {}

    ErrorNumber writeAt(const void* d, std::size_t n, std::uint64_t at) override {
        return target_->writeAt(d, n, at);
    }
    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        return target_->openReadBack();
    }
    ErrorNumber leaveZerosAt(std::uint64_t at, std::size_t n) override {
        return target_->leaveZerosAt(at, n);
    }
    void startWriteBack(std::uint64_t at, std::size_t n) override {
        target_->startWriteBack(at, n);
    }
    ErrorNumber finish(std::uint32_t mode, std::optional<std::int64_t> modified) override {
        return target_->finish(mode, modified);
    }
    ErrorNumber commit() override { return target_->commit(); }
    std::uint64_t size() const override { return target_->size(); }
    ErrorNumber overwriteWritten() override { return target_->overwriteWritten(); }

  private:
    std::unique_ptr<PendingFile> target_;
};

// Forwards every call of a readable file; a test overrides the one that fails.
class ReadableFileWrapper : public ReadableFile {
  public:
    explicit ReadableFileWrapper(std::unique_ptr<ReadableFile> target)
        : target_(std::move(target)) {}

    Result<std::size_t> read(void* d, std::size_t n) override { return target_->read(d, n); }
    Result<std::size_t> readAt(std::uint64_t at, void* d, std::size_t n) override {
        return target_->readAt(at, d, n);
    }
    Result<FileStamp> stamp() override { return target_->stamp(); }

  private:
    std::unique_ptr<ReadableFile> target_;
};

}  // namespace brennik
