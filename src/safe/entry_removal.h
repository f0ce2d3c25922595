#pragma once

#include "safe/safe_context.h"

// Taking an entry off the safe list by hand, after a question: one whose safe file is gone
// (moved, deleted, on a drive that is not there), or one whose safe file an unlock of this run
// found damaged or no safe file, which then stays where it is. Any other is unlocked to leave
// the list, and nothing else ever removes one.
namespace brennik {

enum class EntryRemoval {
    Removed,         // the entry and its record are gone
    Kept,            // the user said No, or position holds no entry
    SafeFileStands,  // refused: the entry unlocks as it is
    NotSaved,        // the settings file could not be saved; both stay
};

EntryRemoval takeEntryOffByHand(SafeContext& c, int position);

}  // namespace brennik
