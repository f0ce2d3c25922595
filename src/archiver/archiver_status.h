#pragma once

#include <string>

#include "platform/basics/error_number.h"
#include "platform/processes/archiver_contract.h"

namespace brennik {

// How a step of the archiver ended: the exit it leads to and what to say on standard error.
struct ArchiverOutcome {
    ArchiverExit status = ArchiverExit::Ok;
    std::string message;  // one line for standard error; never holds the password
    std::string warning;  // said on success too: the work is done, but not all is well

    bool ok() const { return status == ArchiverExit::Ok; }
    static ArchiverOutcome success() { return {}; }
};

// The outcome of a failed call of the platform on path: "cannot write <path>: the disk is full".
ArchiverOutcome outcomeFromError(ErrorNumber error, const std::string& what,
                                 const std::string& path);
// The same of a failed read of the file to pack or the archive to unpack: a refused one is no
// right to read (NoReadAccess), not one to write.
ArchiverOutcome outcomeFromReadError(ErrorNumber error, const std::string& path);

}  // namespace brennik
