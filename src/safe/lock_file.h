#pragma once

#include "safe/safe_context.h"

namespace brennik {

// Turns the file SelectedName in CurrentFolder into its safe file with Password, deletes the
// plain file and adds the file to the safe list and its record to [FILES].
void LockFile(SafeContext& context);

// Why the file name in folder cannot be locked, as a message for the user; "" when it can.
// Checked at the drop, before the password dialog opens, and again by the lock.
std::string lockRefusal(ProgramServices& services, const std::string& folder,
                        const std::string& name);

// Why the file at path, named name, cannot be locked as a link: a symbolic link (the lock would
// delete the link and leave the file in plain text) or a file with other names; "" when not.
std::string linkRefusal(ProgramServices& services, const std::string& path,
                        const std::string& name);

}  // namespace brennik
