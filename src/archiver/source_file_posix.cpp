/*
 * Opens, reads and rechecks the file to be packed with POSIX calls on one descriptor. open() keeps
 * the descriptor in fd_ and the file's identity in opened_; read() then moves on from the
 * descriptor's own position, and checkUnchanged() takes the identity again to compare.
 */
#include "archiver/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brennik {

SourceFile::~SourceFile() {
    if (fd_ >= 0) ::close(fd_);
}

ArchiverOutcome SourceFile::open() {
    // A link is not followed and a pipe is not waited on: both are refused below.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes the open fail with ELOOP when the path's last part is a link.
    if (fd_ < 0 && errno == ELOOP) {
        return {ArchiverStatus::NotARegularFile, path_ + " is a link, not a file"};
    }
    if (fd_ < 0) return outcomeFromErrno(errno, "cannot read", path_);
    struct stat info {};
    // Asks the descriptor, not the path, so the file checked is the one read even if the path is
    // replaced meanwhile.
    if (::fstat(fd_, &info) != 0) return outcomeFromErrno(errno, "cannot read", path_);
    if (!S_ISREG(info.st_mode)) return {ArchiverStatus::NotARegularFile, path_ + " is not a file"};
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    if (!identify(opened_)) return outcomeFromErrno(errno, "cannot read", path_);
    size_ = opened_.size;
    // Keeps the nine read, write and execute bits: 04755 becomes 0755.
    permissions_ = info.st_mode & 0777;
    modified_ = opened_.modifiedSeconds;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return ArchiverOutcome::success();
}

bool SourceFile::identify(Identity& identity) const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return false;
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    // The change time moves even when someone sets the modification time back.
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanoseconds = info.st_ctim.tv_nsec;
    return true;
}

long long SourceFile::read(unsigned char* buffer, std::size_t size, ArchiverOutcome& outcome) {
    std::size_t filled = 0;
    // One call may give less than asked, so only the file's end makes the count fall short of
    // size.
    while (filled < size) {
        ssize_t n = ::read(fd_, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            outcome = outcomeFromErrno(errno, "cannot read", path_);
            return -1;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(filled);
}

ArchiverOutcome SourceFile::checkUnchanged(std::uint64_t bytesRead) const {
    Identity now;
    if (!identify(now)) return outcomeFromErrno(errno, "cannot read", path_);
    if (!(now == opened_) || bytesRead != opened_.size) {
        return {ArchiverStatus::SourceChanged,
                path_ + " changed while it was packed; nothing was written"};
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
