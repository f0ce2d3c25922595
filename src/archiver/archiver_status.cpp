/*
 * Turns a platform error number into an exit and a one-line message through two separate switches,
 * so a new error number may need a case in both.
 */
#include "archiver/archiver_status.h"

namespace brennik {

namespace {

ArchiverExit exitFor(ErrorNumber error) {
    switch (error) {
        case ErrorNumber::FileNotFound:
        case ErrorNumber::PathNotFound:
        case ErrorNumber::DeviceUnavailable:
            return ArchiverExit::MissingInput;
        case ErrorNumber::DiskFull:
            return ArchiverExit::DiskFull;
        case ErrorNumber::FileTooLarge:
            return ArchiverExit::TooLarge;
        // A refusal counts as one to write here, so refused reads must be caught before they reach
        // this switch.
        case ErrorNumber::PermissionDenied:
            return ArchiverExit::NoWriteAccess;
        // Any number without a case, even None, ends as a failure, so call this only once
        // something has failed.
        default:
            return ArchiverExit::Failed;
    }
}

const char* describe(ErrorNumber error) {
    switch (error) {
        case ErrorNumber::FileNotFound:
            return "no such file";
        case ErrorNumber::PathNotFound:
            return "no such folder";
        case ErrorNumber::DeviceUnavailable:
        case ErrorNumber::DiskNotReady:
            return "the drive is not ready";
        case ErrorNumber::DiskFull:
            return "the disk is full";
        case ErrorNumber::FileTooLarge:
            return "the file is too large for this file system";
        case ErrorNumber::PermissionDenied:
            return "permission denied";
        case ErrorNumber::FileAlreadyExists:
            return "a file stands there";
        default:
            return "the system refused it";
    }
}

}  // namespace

ArchiverOutcome outcomeFromError(ErrorNumber error, const std::string& what,
                                 const std::string& path) {
    // FileNotFound with "cannot read" and "a.txt" gives MissingInput and "cannot read a.txt: no
    // such file"; the spaces and colon are added here, so what carries none.
    return {exitFor(error), what + " " + path + ": " + describe(error), ""};
}

ArchiverOutcome outcomeFromReadError(ErrorNumber error, const std::string& path) {
    // Tested first, since the shared mapping would turn this error into NoWriteAccess.
    if (error == ErrorNumber::PermissionDenied) {
        return {ArchiverExit::NoReadAccess,
                "cannot read " + path + ": permission denied, there is no right to read it", ""};
    }
    return outcomeFromError(error, "cannot read", path);
}

}  // namespace brennik
