#pragma once

#include "safe/safe_context.h"

// Taking an entry off the safe list by hand. Only an entry whose safe file is gone (moved,
// deleted, on a drive that is not there) may go, after a question: any other is unlocked to
// leave the list, and nothing else ever removes one.
namespace brennik {

enum class EntryRemoval {
    Removed,         // the entry and its record are gone
    Kept,            // the user said No, or position holds no entry
    SafeFileStands,  // refused: the entry unlocks as it is
    NotSaved,        // the settings file could not be saved; both stay
};

EntryRemoval removeEntryWithoutSafeFile(SafeContext& c, int position);

}  // namespace brennik
