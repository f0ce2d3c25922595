#pragma once

#include <optional>
#include <string>

#include "platform/processes/secrets.h"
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
};

struct LockOutcome {
    LockResult result = LockResult::Locked;
    std::string name;  // the name the file is listed by, with its ".(-)" ending
    std::string refusal;
    std::optional<int> exitCode;
};

// Turns the requested file into its safe file: the archiver packs it, the archive gets its
// ".SAFE" name, the plain file is deleted, and the file joins the safe list and [FILES]. On
// any failure the plain file stays and the list mirrors [FILES]. Shows nothing: the outcome
// says what happened.
LockOutcome LockFile(const LockRequest& request, SafeContext& context);

// Why the file name in folder cannot be locked, as a message for the user; "" when it can.
// Checked at the drop, before the password dialog opens, and again by the lock.
std::string lockRefusal(ProgramServices& services, const std::string& folder,
                        const std::string& name);

// Why the file at path, named name, cannot be locked as a link: a symbolic link (the lock would
// delete the link and leave the file in plain text) or a file with other names; "" when not.
std::string linkRefusal(ProgramServices& services, const std::string& path,
                        const std::string& name);

}  // namespace brennik
