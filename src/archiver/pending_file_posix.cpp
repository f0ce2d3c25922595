/*
 * Writes a file that has no name, or only a hidden one, until commit puts it in place. Data goes
 * from open through writeAt or append to finish, which sets mode and time and flushes, and then to
 * commit. named_ ties these steps together: while it holds a path, the destructor unlinks that
 * path, so each step that creates or gives up a temporary name must keep it up to date.
 */
#include "archiver/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "archiver/read_at.h"
#include "platform/process_starter.h"

namespace brennik {

namespace {

constexpr const char* kTemporaryPrefix = ".pkzip25-";

const char* endingOf(PendingKind kind) { return kind == PendingKind::Archive ? ".tmp" : ".part"; }

// The process id in a temporary's name, or 0 when the name is none of ours.
long temporaryOwner(const std::string& name) {
    const std::string prefix = kTemporaryPrefix;
    if (!name.starts_with(prefix)) return 0;
    for (PendingKind kind : {PendingKind::Archive, PendingKind::PlainText}) {
        const std::string ending = endingOf(kind);
        // The size test demands at least one character between prefix and ending:
        // ".pkzip25-4711.tmp" has 17, more than 9 + 4, and yields 4711.
        if (!name.ends_with(ending) || name.size() <= prefix.size() + ending.size()) continue;
        std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
        // At most nine digits, so the value fits even a 32-bit long and atol cannot overflow.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
            return 0;
        }
        return std::atol(digits.c_str());
    }
    return 0;
}

}  // namespace

ArchiverOutcome syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return outcomeFromErrno(errno, "cannot open", folder);
    int result = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    int failure = errno;
    ::close(fd);
    if (result != 0) return outcomeFromErrno(failure, "cannot flush", folder);
    return ArchiverOutcome::success();
}

void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* d = ::readdir(dir)) {
        long owner = temporaryOwner(d->d_name);
        if (owner > 0 && owner != currentProcessId() && !processIsRunning(owner)) {
            ::unlinkat(::dirfd(dir), d->d_name, 0);
        }
    }
    ::closedir(dir);
}

PendingFile::PendingFile(std::string folder, std::string name, PendingKind kind)
    : folder_(std::move(folder)), name_(std::move(name)), kind_(kind) {}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    // Closing is enough to drop an anonymous file; a named one must be unlinked too.
    if (!named_.empty()) ::unlink(named_.c_str());
}

std::string PendingFile::temporaryName() const {
    return folder_ + "/" + kTemporaryPrefix + std::to_string(currentProcessId()) + endingOf(kind_);
}

ArchiverOutcome PendingFile::open() {
    // Owner-only whatever the umask: the mode is set, not asked for.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // The name is the same for each file of this process, folder and kind, so a leftover is
        // unlinked first, or O_EXCL would refuse to create it.
        named_ = temporaryName();
        ::unlink(named_.c_str());
        fd_ = ::open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            ArchiverOutcome outcome = outcomeFromErrno(errno, "cannot write in", folder_);
            // Nothing was created, so the destructor must have nothing to unlink.
            named_.clear();
            return outcome;
        }
    }
    if (::fchmod(fd_, 0600) != 0) return outcomeFromErrno(errno, "cannot write", target());
    return ArchiverOutcome::success();
}

ArchiverOutcome PendingFile::writeAt(const void* data, std::size_t size, std::uint64_t offset) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite may take fewer bytes than asked, so the loop moves on by what was written.
        ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return outcomeFromErrno(errno, "cannot write", target());
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
        // Rewriting earlier bytes does not shrink the size: 10 bytes at offset 0 of a 100-byte
        // file leave it at 100, where append goes on.
        size_ = std::max(size_, offset);
    }
    return ArchiverOutcome::success();
}

ArchiverOutcome PendingFile::append(const void* data, std::size_t size) {
    return writeAt(data, size, size_);
}

bool PendingFile::readAt(std::uint64_t offset, void* data, std::size_t size) const {
    return readFullyAt(fd_, offset, data, size);
}

void PendingFile::startWriteBack(std::uint64_t offset, std::size_t size) {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
}

ArchiverOutcome PendingFile::finish(mode_t mode, std::optional<std::int64_t> modified) {
    if (::fchmod(fd_, mode) != 0) return outcomeFromErrno(errno, "cannot write", target());
    if (modified) {
        // The first entry is the access time, left alone; the second is the modification time in
        // whole seconds.
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
        if (::futimens(fd_, times) != 0) return outcomeFromErrno(errno, "cannot write", target());
    }
    // Last, so that the flush follows the mode and time changes as well as the data.
    if (::fsync(fd_) != 0) return outcomeFromErrno(errno, "cannot write", target());
    return ArchiverOutcome::success();
}

ArchiverOutcome PendingFile::commit() {
    if (named_.empty()) {
        std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
        // Straight to the name when it is free; else beside it, then over it.
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, target().c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            return syncFolder(folder_);
        }
        // linkat does not replace an existing name, so only EEXIST leads on to the rename below,
        // which does.
        if (errno != EEXIST) return outcomeFromErrno(errno, "cannot write", target());
        std::string beside = temporaryName();
        ::unlink(beside.c_str());
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            return outcomeFromErrno(errno, "cannot write", target());
        }
        // From here on the destructor removes the link if the rename fails.
        named_ = beside;
    }
    if (::rename(named_.c_str(), target().c_str()) != 0) {
        return outcomeFromErrno(errno, "cannot write", target());
    }
    // The temporary name is gone, so the destructor must not unlink it.
    named_.clear();
    return syncFolder(folder_);
}

}  // namespace brennik
