// Files read and written in pieces, as an archiver reads its input and writes its output.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include "platform/files/file_system.h"
#include "platform/files/file_system_type_posix.h"
#include "platform/files/zero_extents_posix.h"

namespace brennik {

namespace {

FileStamp stampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_size),
            static_cast<std::uint32_t>(info.st_mode & 0777),
            info.st_mtim.tv_sec,
            info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec,
            info.st_ctim.tv_nsec};
}

// Reads until size bytes are in or the file ends.
Result<std::size_t> readFullyAt(int fd, std::uint64_t offset, void* data, std::size_t size,
                                const std::string& path) {
    char* bytes = static_cast<char*>(data);
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t n = ::pread(fd, bytes + filled, size - filled, static_cast<off_t>(offset + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {filled, errorFromErrno(errno, path)};
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return {filled, ErrorNumber::None};
}

// The kernel's drivers of file systems without modes: FAT, exFAT and NTFS (both drivers).
constexpr long kFilesystemsWithoutModes[] = {0x4d44, 0x2011bab0, 0x5346544e, 0x7366746e};

// Whether a refused mode change comes from a file system that keeps no modes: through FUSE it
// lacks the call, and the kernel's drivers do not permit it. Where modes are kept, the owner of
// a file is never refused, so there the refusal stands.
bool keepsNoModes(int fd, int refusal) {
    if (refusal == ENOSYS || refusal == EOPNOTSUPP) return true;
    if (refusal != EPERM) return false;
    return fileSystemIsOneOf(fd, kFilesystemsWithoutModes);
}

// Sets a file's mode where its file system keeps one; a file system without modes gives every
// file the same, and the file is written without one.
ErrorNumber setModeWhereKept(int fd, mode_t mode, const std::string& path) {
    if (::fchmod(fd, mode) == 0) return ErrorNumber::None;
    int refusal = errno;
    return keepsNoModes(fd, refusal) ? ErrorNumber::None : errorFromErrno(refusal, path);
}

class PosixReadableFile final : public ReadableFile {
  public:
    PosixReadableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixReadableFile() override { ::close(fd_); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    Result<std::size_t> read(void* data, std::size_t size) override {
        Result<std::size_t> read = readFullyAt(fd_, position_, data, size, path_);
        position_ += read.value;
        return read;
    }

    Result<std::size_t> readAt(std::uint64_t offset, void* data, std::size_t size) override {
        return readFullyAt(fd_, offset, data, size, path_);
    }

    Result<FileStamp> stamp() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return {{}, errorFromErrno(errno, path_)};
        return {stampOf(info), ErrorNumber::None};
    }

  private:
    int fd_;
    std::string path_;
    std::uint64_t position_ = 0;
};

class PosixPendingFile final : public PendingFile {
  public:
    PosixPendingFile(std::string folder, const std::string& name, const std::string& temporaryName)
        : folder_(std::move(folder)),
          target_(folder_ + "/" + name),
          temporary_(folder_ + "/" + temporaryName) {}

    ~PosixPendingFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (!named_.empty()) ::unlink(named_.c_str());
    }
    PosixPendingFile(const PosixPendingFile&) = delete;
    PosixPendingFile& operator=(const PosixPendingFile&) = delete;

    ErrorNumber open() {
        // Owner-only whatever the umask: the mode is set, not asked for.
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            named_ = temporary_;
            ::unlink(named_.c_str());
            fd_ = ::open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                named_.clear();
                return errorFromErrno(errno, temporary_);
            }
            // Held until the run ends, however it ends: the lock, not the process id (which
            // another process may have by now), tells a later run that it is abandoned.
            ::flock(fd_, LOCK_EX);
        }
        return setModeWhereKept(fd_, 0600, target_);
    }

    ErrorNumber writeAt(const void* data, std::size_t size, std::uint64_t offset) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return writeFailure(errno, size);
            bytes += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
            size_ = std::max(size_, offset);
            written_ = std::max(written_, offset);
        }
        return ErrorNumber::None;
    }

    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        // Opened anew through the descriptor's entry, which an anonymous file has too, and which
        // no one can swap as they could the hidden name.
        std::string descriptor = "/proc/self/fd/" + std::to_string(fd_);
        int fd = ::open(descriptor.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return {nullptr, errorFromErrno(errno, target_)};
        return {std::make_unique<PosixReadableFile>(fd, target_), ErrorNumber::None};
    }

    ErrorNumber leaveZerosAt(std::uint64_t offset, std::size_t size) override {
        if (offset < size_) {
            static const std::array<unsigned char, 1 << 16> zeros{};
            for (std::size_t done = 0; done < size;) {
                std::size_t part = std::min(zeros.size(), size - done);
                ErrorNumber error = writeAt(zeros.data(), part, offset + done);
                if (failed(error)) return error;
                done += part;
            }
            return ErrorNumber::None;
        }
        // Nothing is written from offset on, but a file system may have set blocks aside there
        // as the file grew (xfs does, beyond the end of what write-back has begun): they are
        // let go, or a hole would hold them. Where holes cannot be punched nothing is set aside.
        ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(size));
        size_ = std::max(size_, offset + size);
        return ErrorNumber::None;
    }

    void startWriteBack(std::uint64_t offset, std::size_t size) override {
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE);
    }

    ErrorNumber finish(std::uint32_t mode, std::optional<std::int64_t> modified) override {
        // Zeros left at the end: the file grows to its size without them being written.
        if (size_ > written_ && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) return failure();
        ErrorNumber moded = setModeWhereKept(fd_, static_cast<mode_t>(mode & 0777), target_);
        if (failed(moded)) return moded;
        if (modified) {
            // Both times are given: some file systems (exFAT through FUSE) set a time left out
            // to now, the modification time among them.
            times_[1] = {static_cast<time_t>(*modified), 0};
            ::clock_gettime(CLOCK_REALTIME, &times_[0]);
            timesSet_ = true;
            if (::futimens(fd_, times_) != 0) return failure();
        }
        return ::fsync(fd_) == 0 ? ErrorNumber::None : failure();
    }

    ErrorNumber commit() override {
        if (named_.empty()) {
            std::string descriptor = "/proc/self/fd/" + std::to_string(fd_);
            // Straight to the name when it is free; else beside it, then over it.
            if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, target_.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                return ErrorNumber::None;
            }
            if (errno != EEXIST) return failure();
            ::unlink(temporary_.c_str());
            if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, temporary_.c_str(),
                         AT_SYMLINK_FOLLOW) != 0) {
                return failure();
            }
            named_ = temporary_;
        }
        if (::rename(named_.c_str(), target_.c_str()) != 0) return failure();
        named_.clear();
        // fusefat gives a renamed file the time of the rename: the time is set again where it
        // lasts. The file is whole and named by now, so a refusal here costs only its time.
        if (timesSet_ && ::futimens(fd_, times_) == 0) ::fsync(fd_);
        return ErrorNumber::None;
    }

    std::uint64_t size() const override { return size_; }

    ErrorNumber overwriteWritten() override {
        if (reachOfOverwrite(fd_) == OverwriteReach::NotInPlace) return ErrorNumber::None;
        return writeZerosOverData(fd_, size_, nullptr, target_);
    }

  private:
    ErrorNumber failure() const { return errorFromErrno(errno, target_); }

    // A write refused for want of a right may be a full disk: fusefat answers EPERM when FAT32
    // has no room left. The free space tells which.
    ErrorNumber writeFailure(int refusal, std::size_t wanted) const {
        struct statvfs room {};
        if ((refusal == EPERM || refusal == EACCES) && ::fstatvfs(fd_, &room) == 0 &&
            static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize < wanted) {
            return ErrorNumber::DiskFull;
        }
        return errorFromErrno(refusal, target_);
    }

    std::string folder_;
    std::string target_;
    std::string temporary_;
    std::string named_;  // the temporary's path while the file has one
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t written_ = 0;      // one past the furthest byte actually written
    struct timespec times_[2] = {};  // what finish() set: access, modification
    bool timesSet_ = false;
};

}  // namespace

ReadOpening PosixFileSystem::openForReading(const std::string& path, LinkPolicy links) {
    // A pipe is not waited on, and a link is not followed where it is refused.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == LinkPolicy::Refuse ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ELOOP && links == LinkPolicy::Refuse) {
        return {nullptr, ErrorNumber::None, FileKind::Link};
    }
    if (fd < 0) return {nullptr, errorFromErrno(errno, path), FileKind::Other};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ErrorNumber error = errorFromErrno(errno, path);
        ::close(fd);
        return {nullptr, error, FileKind::Other};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, ErrorNumber::None, FileKind::Other};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::make_unique<PosixReadableFile>(fd, path), ErrorNumber::None,
            FileKind::RegularFile};
}

Result<OverwriteReach> PosixFileSystem::overwriteWithZeros(const std::string& path,
                                                           const OverwriteProgress& progress) {
    // Not waited on, and not followed: only the file of this one name is written over.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {OverwriteReach::InPlace,
                errno == ELOOP ? ErrorNumber::PathFileAccessError : errorFromErrno(errno, path)};
    }
    Result<OverwriteReach> result{OverwriteReach::InPlace, ErrorNumber::None};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errorFromErrno(errno, path);
    } else if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        result.error = ErrorNumber::PathFileAccessError;
    } else {
        result.value = reachOfOverwrite(fd);
        if (result.value == OverwriteReach::InPlace) {
            result.error =
                writeZerosOverData(fd, static_cast<std::uint64_t>(info.st_size), progress, path);
        }
    }
    ::close(fd);
    return result;
}

ErrorNumber PosixFileSystem::removeAbandonedTemporary(const std::string& path) {
    // Not waited on, and not followed: a pipe or a link under a temporary's name is no temporary.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errorFromErrno(errno, path);
    struct stat info {};
    ErrorNumber result = ErrorNumber::None;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = ErrorNumber::PathFileAccessError;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = ErrorNumber::PermissionDenied;
    } else if (::unlink(path.c_str()) != 0) {
        result = errorFromErrno(errno, path);
    }
    ::close(fd);
    return result;
}

Result<std::unique_ptr<PendingFile>> PosixFileSystem::createPending(
    const std::string& folder, const std::string& name, const std::string& temporaryName) {
    auto file = std::make_unique<PosixPendingFile>(folder, name, temporaryName);
    ErrorNumber error = file->open();
    if (failed(error)) return {nullptr, error};
    return {std::move(file), ErrorNumber::None};
}

}  // namespace brennik
