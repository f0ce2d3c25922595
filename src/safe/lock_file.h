#pragma once

#include "safe/safe_context.h"

namespace brennik {

// Turns the file SelectedName in CurrentFolder into its safe file with Password, deletes the
// plain file and adds the file to the safe list and its record to [FILES].
void LockFile(SafeContext& context);

}  // namespace brennik
