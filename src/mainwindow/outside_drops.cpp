#include "mainwindow/main_window.h"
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

// A file dropped from another program is locked as one dropped from the file list: the same
// checks and messages, in the file's own folder.
void MainWindow::onOutsideDrop(const OutsideDrop& drop) {
    if (operationRunning_) return;
    if (PasswordForm* dialog = password_.window()) {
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
    if (int entry = entryOfSafeFile(safeContext_, path.value); entry > 0) {
        safeList_->setCurrentRow(entry);
        onSafeListEntered();
        return;
    }
    const std::string name = windowsBaseName(path.value);
    if (lowered(name).ends_with(".safe") && services_.files.fileExists(path.value)) {
        return offerUnknownSafeFile(folderOf(path.value), name);
    }
    LockCheck check = pickPlainFile(folderOf(path.value), name);
    if (check.verdict == LockVerdict::Gone) return warn(path.value + "\rcannot be found.");
    if (check.allowed()) onDropOnSafe();
}

void MainWindow::offerUnknownSafeFile(const std::string& folder, const std::string& name) {
    auto locked = lockedNameOf(name);
    if (!locked) {
        return warn(name + "\ris no safe file that Brennik made: a lock names them as report" +
                    kMiddleDot + "doc.SAFE, one middle dot and no comma.");
    }
    if (safeEntries_.find(*locked).found()) {
        return warn("The safe list holds " + *locked + " already.\rUnlock that one first, then " +
                    name + ".");
    }
    const std::string question =
        name + "\ris not in the safe list.\rAdd " + *locked + " to the safe list and unlock it?";
    if (services_.messages.show(question, MessageQuestionYesNo, caption()) != AnswerYes) return;
    // The record the lock would have made.
    if (failed(safeEntries_.add(joinPath(folder, *locked), *locked))) {
        return warn("The settings file could not be saved: " + name +
                    " was not put on the safe list.");
    }
    safeList_->setCurrentRow(safeEntries_.lineCount() - 1);
    onSafeListEntered();
}

void MainWindow::takeHandedFile(const std::string& hostPath) {
    comeForward();
    // Taken now, the file would open its dialog behind the box, and the box's end would leave
    // the keyboard with the main window.
    if (services_.messages.anyOpen()) {
        waitingHandOvers_.push_back(hostPath);
        handOverWait_->start();
        return;
    }
    if (operationRunning_ || password_.window()) return refuseHandOver(hostPath);
    takeCommandLineFile(hostPath);
}

void MainWindow::takeWaitingHandOvers() {
    if (services_.messages.anyOpen()) return;
    handOverWait_->stop();
    std::vector<std::string> waiting;
    waiting.swap(waitingHandOvers_);
    for (const std::string& path : waiting) takeHandedFile(path);
}

void MainWindow::refuseHandOver(const std::string& hostPath) {
    refusedHandOvers_.push_back(hostPath);
    // Many at once are said once, when they have all come.
    if (refusedHandOvers_.size() == 1) {
        QTimer::singleShot(0, this, &MainWindow::sayRefusedHandOvers);
    }
}

void MainWindow::sayRefusedHandOvers() {
    constexpr std::size_t kNamed = 5;
    std::vector<std::string> refused;
    refused.swap(refusedHandOvers_);
    if (refused.empty()) return;
    const std::string busy = operationRunning_
                                 ? "is locking or unlocking a file"
                                 : "is asking for the password of " + state_.SelectedName;
    std::string text = "Brennik " + busy + ":\r";
    if (refused.size() == 1) {
        text += refused[0] + "\rwas not taken. Open it again when that is done.";
    } else {
        text += std::to_string(refused.size()) + " files were not taken:\r";
        for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) text += refused[i] + "\r";
        if (refused.size() > kNamed) {
            text += "and " + std::to_string(refused.size() - kNamed) + " more.\r";
        }
        text += "Open them again when that is done.";
    }
    warn(text);
    if (PasswordForm* dialog = password_.window()) dialog->takeTheKeyboard();
}

void MainWindow::takeCommandLineFile(const std::string& hostPath) {
    onOutsideDrop({OutsideDropKind::OneLocalFile, hostPath, ""});
}

}  // namespace brennik
