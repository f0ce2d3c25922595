/*
 * Carries out file work through POSIX calls and turns failures into ErrorNumber values. lastError
 * reads errno, so it must run before a cleanup call such as close can change it. Descriptors from
 * open carry O_CLOEXEC, so a program started meanwhile does not inherit them. Writing goes through
 * the object that openForWriting returns: append, then sync where the data must survive a crash,
 * then close to learn its error.
 */
#include "platform/files/file_system.h"

#include "platform/files/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace brennik {

// May change errno, since the ENOENT case calls stat itself. path must be the one that failed: for
// "/a/b.txt" the answer is FileNotFound when /a is a folder and PathNotFound when it is not.
ErrorNumber errorFromErrno(int errnoValue, const std::string& path) {
    switch (errnoValue) {
        case 0:
            return ErrorNumber::None;
        case ENOENT: {
            // The platform tells a missing file from a missing folder on the way to it.
            struct stat st {};
            std::string parent = hostParentFolder(path);
            if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                return ErrorNumber::FileNotFound;
            }
            return ErrorNumber::PathNotFound;
        }
        case ENOTDIR:
            return ErrorNumber::PathNotFound;
        case EEXIST:
        case ENOTEMPTY:
            return ErrorNumber::FileAlreadyExists;
        case ENOSPC:
        case EDQUOT:
            return ErrorNumber::DiskFull;
        case EFBIG:
            return ErrorNumber::FileTooLarge;
        case EACCES:
        case EPERM:
        case EROFS:
        case EBUSY:
        case ETXTBSY:
            return ErrorNumber::PermissionDenied;
        case EIO:
        case ENXIO:
        case ENODEV:
            return ErrorNumber::DiskNotReady;
        // Other failures, such as EMFILE when no descriptors are left, still come out as an error
        // and not as None.
        default:
            return ErrorNumber::PathFileAccessError;
    }
}

namespace {

ErrorNumber lastError(const std::string& path) { return errorFromErrno(errno, path); }

// Owns the descriptor from construction on; path_ serves only to choose the error.
class PosixWritableFile final : public WritableFile {
  public:
    PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixWritableFile() override {
        // Closes what close() has not. An error is lost here, so a caller who needs it calls
        // close() first.
        if (fd_ >= 0) ::close(fd_);
    }

    ErrorNumber append(const std::string& data) override {
        const char* p = data.data();
        std::size_t left = data.size();
        while (left > 0) {
            // write may take fewer bytes than asked: if it takes 4,096 of 10,000, the next call
            // starts 4,096 further on with 5,904 left. After an error, what was written before
            // stays in the file.
            ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                return lastError(path_);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return ErrorNumber::None;
    }

    ErrorNumber sync() override { return ::fsync(fd_) == 0 ? ErrorNumber::None : lastError(path_); }

    ErrorNumber close() override {
        int fd = fd_;
        // Cleared before the call, so that neither a second close() nor the destructor closes a
        // number the system may have given to another file by then.
        fd_ = -1;
        if (fd < 0) return ErrorNumber::PathFileAccessError;
        return ::close(fd) == 0 ? ErrorNumber::None : lastError(path_);
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace

// Follows links. Any failure, not just a missing file, leaves exists unset, so a link whose target
// is gone reads as not existing.
FileInfo PosixFileSystem::stat(const std::string& path) {
    FileInfo info;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return info;
    info.exists = true;
    info.isFolder = S_ISDIR(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    // Keeps the permission, setuid, setgid and sticky bits and drops the type: 0100644 becomes
    // 0644.
    info.mode = st.st_mode & 07777;
    info.modifiedNanos =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    info.inode = st.st_ino;
    info.device = st.st_dev;
    info.isRegularFile = S_ISREG(st.st_mode);
    info.linkCount = static_cast<std::uint64_t>(st.st_nlink);
    return info;
}

// Gives the link's text as stored, even when its target is gone. A path that is no link fails with
// EINVAL, which becomes PathFileAccessError.
Result<std::string> PosixFileSystem::readLink(const std::string& path) {
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {{}, lastError(path)};
    // readlink writes no closing NUL; only n tells where the target ends.
    buffer.resize(static_cast<std::size_t>(n));
    return {buffer, ErrorNumber::None};
}

Result<std::vector<FolderEntry>> PosixFileSystem::listFolder(const std::string& path) {
    std::vector<FolderEntry> entries;
    ErrorNumber error =
        visitFolder(path, [&](const FolderEntry& entry) { entries.push_back(entry); });
    return {std::move(entries), error};
}

// The entry is overwritten for the next name, so visit must copy what it keeps, as listFolder
// does. Names come unsorted, in the folder's own order.
ErrorNumber PosixFileSystem::visitFolder(const std::string& path,
                                         const std::function<void(const FolderEntry&)>& visit) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        ErrorNumber e = lastError(path);
        // When only the last part is missing, errorFromErrno says FileNotFound; here that part is
        // itself a folder, so the answer becomes PathNotFound.
        return e == ErrorNumber::FileNotFound ? ErrorNumber::PathNotFound : e;
    }
    FolderEntry entry;  // its name's room is kept from entry to entry
    while (dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        entry.name.assign(name);
        entry.isFolder = d->d_type == DT_DIR;
        entry.isRegularFile = d->d_type == DT_REG;
        // For a link d_type describes the link, and some file systems give no type, so stat is
        // asked about the target. A link to nothing is still visited, as neither folder nor
        // regular file. Other entries are spared the extra call.
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            struct stat st {};
            std::string full = path == "/" ? "/" + entry.name : path + "/" + entry.name;
            bool found = ::stat(full.c_str(), &st) == 0;
            entry.isFolder = found && S_ISDIR(st.st_mode);
            entry.isRegularFile = found && S_ISREG(st.st_mode);
        }
        visit(entry);
    }
    ::closedir(dir);
    return ErrorNumber::None;
}

ErrorNumber PosixFileSystem::checkListable(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        ErrorNumber e = lastError(path);
        return e == ErrorNumber::FileNotFound ? ErrorNumber::PathNotFound : e;
    }
    ::closedir(dir);
    return ErrorNumber::None;
}

Result<std::string> PosixFileSystem::readFile(const std::string& path) {
    // A pipe or a device in a file's place is never waited on: it is no file to read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {{}, lastError(path)};
    struct stat info {};
    // Asked of the open descriptor, so the answer is about the very file to be read, even if the
    // path comes to name another. Folders are turned away here too.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {{}, ErrorNumber::PathFileAccessError};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read in place, into room of the file's size: a big file is neither copied as its buffer
    // grows nor held twice. One that grows meanwhile is read to its end all the same.
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    char beyond[65536];
    for (;;) {
        // For a size of 100, one read may fill content; the next goes to beyond and ends the loop
        // with 0. If it brings 20 bytes instead, they are appended, filled becomes 120, and later
        // reads go to beyond as well. A file that reports size 0 is read wholly this way.
        const bool inRoom = filled < content.size();
        char* into = inRoom ? content.data() + filled : beyond;
        std::size_t room = inRoom ? content.size() - filled : sizeof beyond;
        ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            ErrorNumber e = lastError(path);
            ::close(fd);
            return {{}, e};
        }
        if (n == 0) break;
        if (inRoom) {
            filled += static_cast<std::size_t>(n);
        } else {
            content.append(beyond, static_cast<std::size_t>(n));
            filled = content.size();
        }
    }
    ::close(fd);
    // A file that shrank meanwhile ends where its reading ended.
    content.resize(filled);
    return {std::move(content), ErrorNumber::None};
}

// Empties an existing file at once. mode counts only for a file created here, less the bits of the
// umask.
Result<std::unique_ptr<WritableFile>> PosixFileSystem::openForWriting(const std::string& path,
                                                                      std::uint32_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return {nullptr, lastError(path)};
    return {std::make_unique<PosixWritableFile>(fd, path), ErrorNumber::None};
}

ErrorNumber PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // The kernel checks and moves in one step, so a file that appears at to in between is not
    // overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return ErrorNumber::None;
    }
    if (errno != EINVAL && errno != ENOSYS) return lastError(from);
    // A file system without the no-replace flag: check, then rename.
    struct stat st {};
    // lstat, so that a link to nothing also counts as standing there.
    if (::lstat(to.c_str(), &st) == 0) return ErrorNumber::FileAlreadyExists;
    return ::rename(from.c_str(), to.c_str()) == 0 ? ErrorNumber::None : lastError(from);
}

// Puts from in the place of to in one step, so others see the old file or the new one. Both must
// be on one file system; EXDEV becomes PathFileAccessError.
ErrorNumber PosixFileSystem::replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? ErrorNumber::None : lastError(from);
}

ErrorNumber PosixFileSystem::removeFile(const std::string& path) {
    struct stat st {};
    // lstat sees the link itself, so a link to a folder is removed like a file and its target
    // stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return ErrorNumber::PathFileAccessError;
    }
    return ::unlink(path.c_str()) == 0 ? ErrorNumber::None : lastError(path);
}

ErrorNumber PosixFileSystem::copyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return lastError(from);
    struct stat st {};
    ::fstat(in, &st);
    // A new file gets the nine permission bits, less the umask: 04755 gives at most 0755. An
    // existing one is emptied and keeps its mode.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ErrorNumber e = lastError(to);
        ::close(in);
        return e;
    }
    ErrorNumber result = ErrorNumber::None;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = lastError(from);
            break;
        }
        if (n == 0) break;
        const char* p = buffer;
        while (n > 0) {
            ssize_t w = ::write(out, p, static_cast<std::size_t>(n));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                result = lastError(to);
                break;
            }
            p += w;
            n -= w;
        }
        // The break above leaves only the writing loop; this one ends the copy.
        if (failed(result)) break;
    }
    ::close(in);
    // A write failure may show only at close. An earlier error is kept, being nearer the cause.
    if (::close(out) != 0 && !failed(result)) result = lastError(to);
    return result;
}

ErrorNumber PosixFileSystem::setMode(const std::string& path, std::uint32_t mode) {
    return ::chmod(path.c_str(), mode) == 0 ? ErrorNumber::None : lastError(path);
}

// Goes up to the nearest folder that exists and makes the rest on the way back: with only /a
// there, "/a/b/c" makes /a/b, then /a/b/c.
ErrorNumber PosixFileSystem::createFolders(const std::string& path, std::uint32_t mode) {
    if (path.empty()) return ErrorNumber::PathNotFound;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? ErrorNumber::None : ErrorNumber::PathFileAccessError;
    }
    std::string parent = hostParentFolder(path);
    // "/" and "." are their own parents; without this test the recursion would not stop at them.
    if (parent != path) {
        ErrorNumber e = createFolders(parent, mode);
        if (failed(e)) return e;
    }
    // Another process may have made the folder since the stat above, so EEXIST counts as done.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return ErrorNumber::None;
    return lastError(path);
}

// A file's name is kept in its folder, so syncing the file alone may not save a creation or rename
// from a crash.
ErrorNumber PosixFileSystem::syncFolder(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError(path);
    ErrorNumber result = ::fsync(fd) == 0 ? ErrorNumber::None : lastError(path);
    ::close(fd);
    return result;
}

// target is stored unchecked; a relative one is read from the link's own folder.
ErrorNumber PosixFileSystem::createLink(const std::string& target, const std::string& path) {
    return ::symlink(target.c_str(), path.c_str()) == 0 ? ErrorNumber::None : lastError(path);
}

Result<std::string> PosixFileSystem::workingDirectory() {
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return {{}, lastError(".")};
    // Cuts the 4,096 characters of room back to the NUL that getcwd wrote.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return {buffer, ErrorNumber::None};
}

// Changes the folder for the whole process, and so the meaning of relative paths in every thread.
ErrorNumber PosixFileSystem::changeWorkingDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0 ? ErrorNumber::None : lastError(path);
}

}  // namespace brennik
