/*
 * Decides whether an entry may leave the safe list, and asks the user before it does. The checks
 * run from the entry itself to its safe file, the question and the saving, and the first one that
 * fails ends the removal with its own result.
 */
#include "safe/entry_removal.h"

#include "safe/entry_places.h"

namespace brennik {

EntryRemoval removeEntryWithoutSafeFile(SafeContext& c, int position) {
    if (!c.safeList.isEntry(position)) return EntryRemoval::Kept;
    const std::string name = c.safeList.line(position);
    auto names = entryNames(c, position);
    const std::string caption = c.window.caption();
    if (names && c.services.files.fileExists(names->safeFile())) {
        c.services.messages.show(name + " is locked in " + names->safeFile() +
                                     ", which stands where it was.\rUnlock it to take it off "
                                     "the safe list.",
                                 MessageInformation, caption);
        return EntryRemoval::SafeFileStands;
    }
    // A record that names no file gives nothing to look for on the disk, so it is treated like one
    // whose safe file is gone, and the question uses general words for the place.
    const std::string where = names ? names->safeFile() : "where it was locked";
    const std::string question = "The safe file of " + name + " is not at " + where + ".\rTake " +
                                 name +
                                 " off the safe list? A safe file put back later can then no "
                                 "longer be unlocked from the list.";
    // Every answer other than Yes keeps the entry.
    if (c.services.messages.show(question, MessageQuestionYesNo, caption) != AnswerYes) {
        return EntryRemoval::Kept;
    }
    if (failed(c.safeList.remove(position))) {
        c.services.messages.show(
            "The settings file could not be saved: " + name + " stays on the safe list.",
            MessageExclamation, caption);
        return EntryRemoval::NotSaved;
    }
    return EntryRemoval::Removed;
}

}  // namespace brennik
