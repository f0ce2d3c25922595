#pragma once

#include "safe/lock_file.h"
#include "safe/safe_context.h"
#include "safe/unlock_file.h"

// What the main window does when the password dialog asks for a lock or an unlock: it closes
// the dialog, runs the operation, and turns its outcome into what the user sees.
namespace brennik {

// Tells the user how a lock ended: its message, or the missing-archiver page.
void showLockOutcome(const LockOutcome& outcome, SafeContext& context);
// Tells the user how an unlock ended and keeps the count of failed attempts in a row: the
// second ends the program at once, after its goodbye.
void showUnlockOutcome(const UnlockOutcome& outcome, SafeContext& context);

// The question asked before a file that stands at path is written over by an unlock.
std::string overwriteQuestion(const std::string& path);

// The dialog closed, the password's other copies wiped, the operation run, the browser shown
// as the operation left the files, SelectedName as it left it, the outcome told.
void runLock(const LockRequest& request, SafeContext& context);
void runUnlock(const UnlockRequest& request, SafeContext& context);

}  // namespace brennik
