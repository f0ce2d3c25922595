#include "archiver/archiver_status.h"

#include <cerrno>
#include <cstring>

namespace brennik {

ArchiverOutcome outcomeFromErrno(int errnoValue, const std::string& what, const std::string& path) {
    ArchiverStatus status = ArchiverStatus::Failed;
    switch (errnoValue) {
        case ENOENT:
        case ENOTDIR:
            status = ArchiverStatus::MissingInput;
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            status = ArchiverStatus::DiskFull;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            status = ArchiverStatus::NoWriteAccess;
            break;
        default:
            break;
    }
    return {status, what + " " + path + ": " + std::strerror(errnoValue)};
}

}  // namespace brennik
