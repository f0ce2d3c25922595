#pragma once

#include <string>

#include "common/program_services.h"

// What may be locked: every rule, in the order the user meets them. Every way in (a press or
// Enter on the file list, a drop from another program) and the lock itself ask this one.
namespace brennik {

enum class LockVerdict {
    Allowed,
    Refused,  // message says why, for the user
    Gone,     // no file stands under that name (any more)
};

struct LockCheck {
    LockVerdict verdict = LockVerdict::Allowed;
    std::string message;

    bool allowed() const { return verdict == LockVerdict::Allowed; }
};

// Whether the file name in the Windows folder may be locked: a plain, visible, writable file of
// one name, with one extension at most, that is no safe file or archive, whose record the safe
// list can keep, and whose safe file, archive and ".(-)" name are free. Changes nothing.
LockCheck lockRefusal(ProgramServices& services, const std::string& folder,
                      const std::string& name);

}  // namespace brennik
