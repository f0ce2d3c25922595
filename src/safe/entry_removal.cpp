/*
 * Takes one entry off the safe list after checking what became of its safe file. A file that
 * stands and is not marked in c.unopenable ends the matter with a message; otherwise a question is
 * worded to fit the case, and only a Yes leads to the removal. The safe file itself is not touched
 * on any path.
 */
#include "safe/entry_removal.h"

#include "safe/entry_places.h"

namespace brennik {

namespace {

// Opening a safe file with Brennik (from a file manager, or "brennik FILE") puts it on the list
// again, with the record its lock made.
constexpr const char* kPutBackLater =
    "If you open the safe file with Brennik later, it is put on the list again.";

}  // namespace

EntryRemoval takeEntryOffByHand(SafeContext& c, int position) {
    if (!c.safeList.isEntry(position)) return EntryRemoval::Kept;
    // Copied before the removal, as the messages need the name and the position may no longer
    // stand for this entry afterwards.
    const std::string name = c.safeList.line(position);
    auto names = entryNames(c, position);
    const std::string caption = c.window.caption();
    std::string question;
    if (names && c.services.files.fileExists(names->safeFile())) {
        // Being in c.unopenable is what lets an entry go although its file stands.
        if (!c.unopenable.holds(names->safeFile())) {
            c.services.messages.show(name + " is locked in " + names->safeFile() +
                                         ", which stands where it was.\rUnlock it to take it "
                                         "off the safe list.",
                                     MessageInformation, caption);
            return EntryRemoval::SafeFileStands;
        }
        question = names->safeFile() +
                   "\rcannot be unlocked: it is damaged, or no safe file.\rTake " + name +
                   " off the safe list? The safe file stays where it is. " + kPutBackLater;
    } else {
        // A record that names no file also ends up here, so there may be no path to show.
        const std::string where = names ? names->safeFile() : "where it was locked";
        question = "The safe file of " + name + " is not at " + where + ".\rTake " + name +
                   " off the safe list? " + kPutBackLater;
    }
    // Any answer other than Yes leaves the list as it is.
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
