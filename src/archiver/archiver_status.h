#pragma once

#include <string>

namespace brennik {

// How an archiver run ended; each has its exit code.
enum class ArchiverStatus : int {
    Ok = 0,
    Usage = 2,
    MissingInput = 3,
    DamagedArchive = 4,
    WrongPassword = 5,
    DiskFull = 6,
    NoWriteAccess = 7,
    Failed = 8,
    NotASafeFile = 9,      // not exactly one enciphered file under a plain name
    SourceChanged = 10,    // another program wrote the file while it was packed
    NotARegularFile = 11,  // the file to pack is a link, a pipe, a folder or a device
    NoWindowEntry = 12,    // the window that the caller waits for could not be made
};

struct ArchiverOutcome {
    ArchiverStatus status = ArchiverStatus::Ok;
    std::string message;  // one line for standard error; never holds the password

    bool ok() const { return status == ArchiverStatus::Ok; }
    static ArchiverOutcome success() { return {}; }
};

// The outcome of a failed system call on path.
ArchiverOutcome outcomeFromErrno(int errnoValue, const std::string& what, const std::string& path);

}  // namespace brennik
