#pragma once

#include <optional>
#include <string>

#include "platform/processes/secrets.h"
#include "safe/plain_file_removal.h"
#include "safe/safe_context.h"

namespace brennik {

// A lock the password dialog asked for: the file name in folder, with the password as typed.
struct LockRequest {
    std::string folder;
    std::string name;
    Secret password;
};

enum class LockResult {
    Locked,
    NoPassword,        // nothing was done
    Refused,           // the checks before any change refused it: refusal says why
    ArchiverMissing,   // no archiver could be started; a ".(-)" name given stays
    ArchiverFailed,    // the archiver said it could not pack the file: exitCode
    ChangedMeanwhile,  // the file was written during the lock: both it and its safe file stay
    InUse,             // the plain file could not be taken away: it stays, unlocked
    NotRecorded,       // the safe list could not be saved: the plain file stays, unlocked
    InUseAndListed,    // as InUse, but the record could not go again: the safe file stays too
};

struct LockOutcome {
    LockResult result = LockResult::Locked;
    std::string name;  // the name the file is listed by, with its ".(-)" ending
    std::string refusal;
    std::optional<int> exitCode;
    // Of a lock: how the plain file left the disk.
    PlainFileEnd plainFile = PlainFileEnd::Stays;
};

// Turns the requested file into its safe file: the archiver packs it, the archive gets its
// ".SAFE" name, the file joins the safe list, and the plain file leaves the disk, its bytes
// overwritten where the disk allows, its thumbnails with it. On any failure the
// plain file stays and the safe list is as it was. Shows nothing: the outcome says what
// happened.
LockOutcome LockFile(const LockRequest& request, SafeContext& context);

}  // namespace brennik
