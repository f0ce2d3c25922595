#pragma once

#include <optional>
#include <string>

#include "platform/processes/secrets.h"
#include "safe/safe_context.h"

namespace brennik {

// An unlock the password dialog asked for: the safe-list entry name, with the password as typed.
struct UnlockRequest {
    std::string name;
    Secret password;
};

enum class UnlockResult {
    Unlocked,
    UnlockedButListed,  // the file is back, but its record could not go: the entry stays
    NoPassword,         // nothing was done
    NoRecord,           // no usable record lists the entry
    DriveNotReady,      // the drive of the stored path is not ready or not available
    OverwriteDeclined,  // a file stands where the file would come back, and the user said No
    SafeFileMissing,    // the safe file could not be given its archive name
    ArchiveNameTaken,   // it could not, for another file stands under that name: archive
    ArchiverMissing,    // no archiver could be started; the safe file is back
    Damaged,            // the password checked out, the content did not; the safe file is back
    ArchiverFailed,     // the archiver failed for another reason: exitCode
    EndUnknown,         // the archiver's end could not be told; the safe file is back
    NameTaken,          // the file came back under its ".(-)" name only; the safe file is back
    WrongPassword,      // the archiver wrote no file; counts as a failed attempt
};

struct UnlockOutcome {
    UnlockResult result = UnlockResult::Unlocked;
    std::string name;        // the entry; without its ".(-)" ending once the file is back
    std::string storedPath;  // the plain file's path when it was locked
    std::string safeFile;
    std::optional<int> exitCode;
    std::string archive;    // the name the safe file is unpacked under
    std::string plainPath;  // where the file comes back under the name it is listed by
    std::string finalPath;  // where it stands once its ".(-)" ending is gone
    std::string drive;      // and its drive and folder, where the browser shows it
    std::string folder;

    bool restored() const {
        return result == UnlockResult::Unlocked || result == UnlockResult::UnlockedButListed;
    }
};

// Restores the requested entry into the folder where it was locked; on success the safe file,
// the entry and its record go, and never while the file is not back under its own name. The
// program's current folder becomes the file's folder (CurrentFolder too) once the safe file has
// its archive name. Asks before a file that stands in the way is written over, and shows
// nothing else: the outcome says what happened.
UnlockOutcome UnlockFile(const UnlockRequest& request, SafeContext& context);

}  // namespace brennik
