/*
 * Brings files from outside the window into the pick and drop that the file list uses. The public
 * entries meet in takeOutsideDrop(), which turns the host path into a Windows path and then
 * unlocks a listed entry, offers to list an unknown safe file, or picks and drops a plain one. A
 * handed-over file first passes takeHandedFile(), which keeps it in waiting_ while a message box
 * is open, or in refused_ while an operation or the password dialog is under way. A timer callback
 * empties each of these lists.
 */
#include "mainwindow/hand_overs.h"

#include "mainwindow/window_warning.h"
#include "platform/basics/text.h"
#include "platform/files/host_path.h"
#include "safe/entry_places.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

// The folder of a full Windows path, as the browser writes it: a drive's root keeps its
// backslash.
std::string folderOf(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('\\'));
    return folder.size() == 2 ? folder + '\\' : folder;
}

}  // namespace

HandOvers::HandOvers(QWidget& window, const Parts& parts)
    : QObject(&window),
      window_(window),
      parts_(parts),
      state_(parts.context.state),
      services_(parts.context.services) {
    setObjectName("handOvers");
    // Runs only while files wait: takeHandedFile() starts it and takeWaiting() stops it.
    wait_ = new QTimer(this);
    wait_->setInterval(100);
    connect(wait_, &QTimer::timeout, this, &HandOvers::takeWaiting);
}

void HandOvers::warn(const std::string& text) { warnUnder(window_, services_, text); }

void HandOvers::takeOutsideDrop(const OutsideDrop& drop) {
    // No message here: takeHandedFile() makes its own refusal, with one, before it comes this far.
    if (parts_.operations.running()) return;
    if (PasswordForm* dialog = parts_.operations.dialog().window()) {
        // One pick at a time: the open dialog is said, and it takes the keyboard back from the
        // program the drop came from, so that no typed character goes there.
        warn("The password for " + state_.SelectedName +
             " is asked for first.\rType it, or Cancel, and then drop the next file.");
        dialog->takeTheKeyboard();
        return;
    }
    switch (drop.kind) {
        case OutsideDropKind::SeveralFiles:
            return warn("Drop one file at a time on the safe.");
        case OutsideDropKind::RemoteFile:
            return warn(drop.shown +
                        "\ris not on this computer. Only files on its drives can "
                        "be locked.");
        case OutsideDropKind::NoFile:
            return warn("Only a file can be dropped on the safe.");
        case OutsideDropKind::OneLocalFile:
            break;
    }
    auto path = services_.files.paths().toWindows(drop.hostPath);
    if (!path.ok()) return warn(drop.hostPath + "\ris on none of Brennik's drives.");
    // A safe file from outside: unlocked as its entry is, or first put on the list.
    if (int entry = entryOfSafeFile(parts_.context, path.value); entry > 0) {
        return unlockEntry(entry);
    }
    const std::string name = windowsBaseName(path.value);
    // Compared in lower case, so report.SAFE and report.safe both count. A name that ends so but
    // has no file goes on to the plain pick.
    if (lowered(name).ends_with(".safe") && services_.files.fileExists(path.value)) {
        return offerUnknownSafeFile(folderOf(path.value), name);
    }
    LockCheck check = parts_.picks.pickPlainFile(folderOf(path.value), name);
    if (check.verdict == LockVerdict::Gone) return warn(path.value + "\rcannot be found.");
    // The drop acts on what pickPlainFile() has just picked, so it follows only when that check
    // allows the lock.
    if (check.allowed()) parts_.picks.dropOnSafe();
}

void HandOvers::unlockEntry(int position) {
    // takeEntryEnter() is given no position, so the row must be current before it is called.
    parts_.safeList.setCurrentRow(position);
    parts_.picks.takeEntryEnter();
}

void HandOvers::offerUnknownSafeFile(const std::string& folder, const std::string& name) {
    auto locked = lockedNameOf(name);
    if (!locked) {
        return warn(name + "\ris no safe file that Brennik made: a lock names them as report" +
                    kMiddleDot + "doc.SAFE, one middle dot and no comma.");
    }
    SafeList& entries = parts_.context.safeList;
    // The look-up goes by the locked name alone, so an entry of that name from another folder
    // stops the offer too.
    if (entries.find(*locked).found()) {
        return warn("The safe list holds " + *locked + " already.\rUnlock that one first, then " +
                    name + ".");
    }
    const std::string question =
        name + "\ris not in the safe list.\rAdd " + *locked + " to the safe list and unlock it?";
    if (services_.messages.show(question, MessageQuestionYesNo,
                                window_.windowTitle().toStdString()) != AnswerYes) {
        return;
    }
    // The record the lock would have made.
    if (failed(entries.add(joinPath(folder, *locked), *locked))) {
        return warn("The settings file could not be saved: " + name +
                    " was not put on the safe list.");
    }
    // The new entry is the last line, and rows count from 0: with 4 lines it is row 3.
    unlockEntry(entries.lineCount() - 1);
}

void HandOvers::takeHandedFile(const std::string& hostPath) {
    // Comes before the tests, so a file that ends up waiting or refused brings the window forward
    // too.
    parts_.comeForward();
    // Taken now, the file would open its dialog behind the box, and the box's end would leave
    // the keyboard with the main window.
    if (services_.messages.anyOpen()) {
        waiting_.push_back(hostPath);
        wait_->start();
        return;
    }
    if (parts_.operations.running() || parts_.operations.dialog().window()) {
        return refuse(hostPath);
    }
    takeCommandLineFile(hostPath);
}

void HandOvers::takeWaiting() {
    if (services_.messages.anyOpen()) return;
    // Stopped before the files are taken, since one that has to wait again starts it anew.
    wait_->stop();
    std::vector<std::string> waiting;
    // Swapped out because takeHandedFile() can add to waiting_ during the loop. If the first of
    // three files opens the password dialog, the other two go to refuse().
    waiting.swap(waiting_);
    for (const std::string& path : waiting) takeHandedFile(path);
}

void HandOvers::refuse(const std::string& hostPath) {
    // The size is tested after the push, so only the first refusal sets the timer; later ones join
    // the list until sayRefused() empties it.
    refused_.push_back(hostPath);
    // Many at once are said once, when they have all come.
    if (refused_.size() == 1) QTimer::singleShot(0, this, &HandOvers::sayRefused);
}

void HandOvers::sayRefused() {
    constexpr std::size_t kNamed = 5;
    std::vector<std::string> refused;
    // Emptied before the message is shown, so that the next refusal counts as a first one again
    // and sets its own timer.
    refused.swap(refused_);
    if (refused.empty()) return;
    const std::string busy = parts_.operations.running()
                                 ? "is locking or unlocking a file"
                                 : "is asking for the password of " + state_.SelectedName;
    std::string text = "Brennik " + busy + ":\r";
    if (refused.size() == 1) {
        text += refused[0] + "\rwas not taken. Open it again when that is done.";
    } else {
        text += std::to_string(refused.size()) + " files were not taken:\r";
        for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) text += refused[i] + "\r";
        // With 7 files refused, the loop names five and this line adds "and 2 more."
        if (refused.size() > kNamed) {
            text += "and " + std::to_string(refused.size() - kNamed) + " more.\r";
        }
        text += "Open them again when that is done.";
    }
    warn(text);
    // Looked up only after the message, as the dialog may have opened or closed by then.
    if (PasswordForm* dialog = parts_.operations.dialog().window()) dialog->takeTheKeyboard();
}

void HandOvers::takeCommandLineFile(const std::string& hostPath) {
    takeOutsideDrop({OutsideDropKind::OneLocalFile, hostPath, ""});
}

}  // namespace brennik
