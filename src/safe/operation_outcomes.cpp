/*
 * Runs a lock or an unlock for the password dialog and turns the outcome it returns into a message
 * box, a sound or the end of the program. runLock and runUnlock are the entries: each finishes
 * with the dialog and the shared password first, runs the operation, brings the browser and
 * SelectedName up to date and only then tells the outcome. The show functions handle the results
 * that need more than text and leave the rest to the text builders, where an empty text means that
 * no box appears. The count of wrong passwords is kept in c.state.FailedAttempts, so it carries
 * over from one unlock to the next.
 */
#include "safe/operation_outcomes.h"

#include <utility>

#include "platform/processes/secrets.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

const char* const kSecondAttemptFailed =
    "   Warning!\rSecond attempt failed.\r\rThis program will now shut down.";
const char* const kIncorrectPassword =
    "   Warning!\rIncorrect Password!\r\rThis program will shut down if\r"
    "a second attempt also fails!";

std::string inUseMessage(const std::string& name) {
    return name + " is in use.\rClose " + name +
           " in the\rapplication where you have been\rusing it and try encrypting again.";
}

// Gives "" for results that have no text of their own: showLockOutcome deals with Locked and
// ArchiverMissing before it asks, and NoPassword stays silent because nothing was done.
std::string lockMessage(const LockOutcome& o) {
    switch (o.result) {
        case LockResult::Refused:
            return o.refusal;
        // A file without extension was renamed before the archiver ran, so o.name is the name it
        // has on disk by now: "notes" is reported as "notes.(-)".
        case LockResult::ArchiverFailed:
            return "The archiver could not pack " + o.name + " (" + archiverEndText(o.exitCode) +
                   ").\r" + o.name + " was not locked; it is still where it was.";
        case LockResult::ChangedMeanwhile:
            return o.name + " changed while it was being locked.\rBoth " + o.name +
                   " and its safe file\r" + SafeStem(o.name) +
                   ".SAFE were kept; lock it again\ronce no program writes it.";
        case LockResult::InUse:
            return inUseMessage(o.name);
        case LockResult::InUseAndListed:
            return inUseMessage(o.name) + "\rThe safe list could not be saved, so it still lists " +
                   o.name + ",\rand its safe file stays beside it.";
        case LockResult::NotRecorded:
            return o.name + " was not locked: the safe list could not be saved.\r" + o.name +
                   " is still where it was.";
        // Named one by one instead of under a default, so that a compiler that checks switches can
        // point out a result added later without a text.
        case LockResult::Locked:
        case LockResult::NoPassword:
        case LockResult::ArchiverMissing:
            break;
    }
    return "";
}

// What a lock that went through says of the plain file's old bytes, where they may outlive it;
// "" where they were overwritten.
std::string plainFileNote(const LockOutcome& o) {
    // For "report.doc" this reads "report.doc is locked in report·doc.SAFE.": both notes open with
    // the success, so that the warning after it is not taken for a failed lock.
    const std::string locked = o.name + " is locked in " + SafeStem(o.name) + ".SAFE.\r";
    switch (o.plainFile) {
        case PlainFileEnd::NotInPlace:
            return locked +
                   "Its old bytes cannot be written over in place on this disk (it "
                   "copies on write, or shares them with a copy):\rthey stay in its free "
                   "space until the disk reuses it.";
        case PlainFileEnd::NotOverwritten:
            return locked + "The old bytes of " + o.name +
                   " could not be overwritten (the disk refused):\rthey may stay in its free "
                   "space until the disk reuses it.";
        case PlainFileEnd::Overwritten:
        // Does not occur with a lock that went through: LockFile gives Locked only once the plain
        // file's end is something other than Stays.
        case PlainFileEnd::Stays:
            break;
    }
    return "";
}

// The message of an unlock that did not end in a wrong password, and its style; "" for none.
std::pair<std::string, MessageStyle> unlockMessage(const UnlockOutcome& o) {
    switch (o.result) {
        case UnlockResult::NoRecord:
            return {
                "The safe list holds no usable record for " + o.name + ".\rNo file was changed.",
                MessageExclamation};
        case UnlockResult::DriveNotReady:
            return {"Drive for " + o.storedPath + "\ris not ready or available.",
                    MessageExclamation};
        case UnlockResult::SafeFileMissing:
            return {o.safeFile + "\rHas been moved or deleted.", MessageCritical};
        case UnlockResult::ArchiveNameTaken:
            return {o.archive + " stands where " + o.safeFile +
                        "\ris unpacked from, so it cannot be unlocked now.\rMove or rename " +
                        o.archive + ", then unlock again.\rNo file was changed.",
                    MessageExclamation};
        case UnlockResult::Damaged:
            return {o.safeFile + "\ris damaged: " + o.name +
                        " cannot be restored from it.\rThe safe file is kept as it is; no "
                        "failed attempt was counted.\rDelete on its entry takes it off the safe "
                        "list.",
                    MessageExclamation};
        case UnlockResult::ArchiverFailed:
            // Tested ahead of the general text below, which would give the archiver's end but not
            // tell the user that the file's permissions are the cause.
            if (o.exitCode == exitCodeOf(ArchiverExit::NoReadAccess)) {
                return {o.safeFile +
                            "\rcannot be read: you have no right to read it (its permissions "
                            "let another user, or no one, read it).\rNo file was changed; no "
                            "failed attempt was counted.",
                        MessageExclamation};
            }
            // showUnlockOutcome leaves the count alone for this result whatever the exit code; the
            // signal decides only whether the text says so.
            return {"The archiver could not unpack " + o.name + " (" + archiverEndText(o.exitCode) +
                        ").\r" + o.safeFile + " is kept as it was" +
                        (signalThatEndedArchiver(o.exitCode) ? "; no failed attempt was counted."
                                                             : "."),
                    MessageExclamation};
        case UnlockResult::EndUnknown:
            return {"The archiver's end could not be told, so " + o.name + " was not unlocked.\r" +
                        o.safeFile + " is kept as it was; no failed attempt was counted.",
                    MessageExclamation};
        // Two paths are needed here: plainPath is where the restored file stands now, finalPath
        // the name it should have had.
        case UnlockResult::NameTaken:
            return {o.plainPath + " was restored, but it could not take the name\r" + o.finalPath +
                        ".\rThe safe file " + o.safeFile +
                        "\rand its entry in the safe list are kept.",
                    MessageExclamation};
        case UnlockResult::UnlockedButListed:
            return {o.finalPath +
                        " was restored, but the safe list could not be saved,\rso it still "
                        "lists " +
                        o.name +
                        ".\rDelete on that entry takes it off once the settings file "
                        "can be saved.",
                    MessageExclamation};
        // No text for these: ArchiverMissing and WrongPassword are told by showUnlockOutcome
        // itself, and the others end without a message.
        case UnlockResult::Unlocked:
        case UnlockResult::NoPassword:
        case UnlockResult::OverwriteDeclined:
        case UnlockResult::ArchiverMissing:
        case UnlockResult::WrongPassword:
            break;
    }
    return {"", MessageExclamation};
}

// Works on the count as it was before this attempt. With FailedAttempts at 0, a wrong password
// sounds the alarm, warns and sets it to 1; the next one finds 1 and ends the program, unless a
// successful unlock has set it back to 0 in between.
void countWrongPassword(SafeContext& c) {
    if (c.state.FailedAttempts == 1) {
        c.services.messages.show(kSecondAttemptFailed, MessageCritical, c.window.caption());
        // Played to its end before the program goes, since ending at once would cut it off.
        c.services.sound.play("goodbye.wav", PlayMode::ToTheEnd);
        c.services.end.endAtOnce();
        return;
    }
    // This sound returns at once, so the warning comes up without waiting for it.
    c.services.sound.play("alarm.wav", PlayMode::ReturnAtOnce);
    c.services.messages.show(kIncorrectPassword, MessageExclamation, c.window.caption());
    c.state.FailedAttempts += 1;
}

}  // namespace

void showLockOutcome(const LockOutcome& outcome, SafeContext& c) {
    if (outcome.result == LockResult::ArchiverMissing) {
        c.archiver.ReportMissingArchiver(c.window, ArchiverKind::Add);
        return;
    }
    if (outcome.result == LockResult::Locked) {
        std::string note = plainFileNote(outcome);
        if (!note.empty()) c.services.messages.show(note, MessageInformation, c.window.caption());
        return;
    }
    std::string message = lockMessage(outcome);
    if (!message.empty()) c.services.messages.show(message, MessageExclamation, c.window.caption());
}

// Only a restored file clears the count and only a wrong password raises it. Results such as
// Damaged or DriveNotReady leave it as it is: wrong password, damaged file, wrong password still
// ends the program.
void showUnlockOutcome(const UnlockOutcome& outcome, SafeContext& c) {
    switch (outcome.result) {
        case UnlockResult::Unlocked:
            c.state.FailedAttempts = 0;
            return;
        case UnlockResult::UnlockedButListed:
            c.state.FailedAttempts = 0;
            // Leaves the switch instead of returning, unlike Unlocked: the file is back, but the
            // user must still hear that its entry stayed in the list.
            break;
        case UnlockResult::ArchiverMissing:
            c.archiver.ReportMissingArchiver(c.window, ArchiverKind::Extract);
            return;
        case UnlockResult::WrongPassword:
            countWrongPassword(c);
            return;
        default:
            break;
    }
    auto [message, style] = unlockMessage(outcome);
    if (!message.empty()) c.services.messages.show(message, style, c.window.caption());
}

std::string overwriteQuestion(const std::string& path) {
    return path + "\r already exists!  OVERWRITE?";
}

// The request must hold its own password and must not live in the dialog: both the dialog and the
// state's copy are gone before LockFile reads it.
void runLock(const LockRequest& request, SafeContext& c) {
    c.window.unloadPasswordDialog();
    // The request carries the password from here on; no other copy outlives the operation.
    wipe(c.state.Password);
    LockOutcome outcome = LockFile(request, c);
    // The plain file is gone from the folder shown.
    if (outcome.result == LockResult::Locked) c.window.refreshFileList();
    // Taken from the outcome, not the request, because the lock may have changed the name: after
    // "notes" is locked, the selection is "notes.(-)", as the safe list has it.
    c.state.SelectedName = outcome.name;
    showLockOutcome(outcome, c);
}

void runUnlock(const UnlockRequest& request, SafeContext& c) {
    c.window.unloadPasswordDialog();
    wipe(c.state.Password);
    UnlockOutcome outcome = UnlockFile(request, c);
    // The browser shows the file where it came back.
    if (outcome.restored()) c.window.moveBrowserTo(outcome.drive, outcome.folder);
    c.state.SelectedName = outcome.name;
    // Stays last: a second wrong password ends the program in here, so a step placed after it
    // might not run.
    showUnlockOutcome(outcome, c);
}

}  // namespace brennik
