#pragma once

#include "safe/safe_context.h"

namespace brennik {

// Restores the safe-list entry SelectedName into the folder where it was locked, with Password;
// on success the safe file, the entry and its record go. The second failure in a row ends the
// program.
void UnlockFile(SafeContext& context);

// The [FILES] key of the first record whose name is name, 0 when none is.
int findSafeRecord(Settings& settings, const std::string& name, std::string& record);

}  // namespace brennik
