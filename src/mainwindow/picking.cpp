/*
 * Turns a mouse press or Enter on the file list or the safe list into a pick, and the drop of that
 * pick into a password dialog and then a lock or unlock. The pick lives in state_.SelectedName,
 * pick_ and pickFolder_. The drop copies name and folder into dropped_, from which lockDropped and
 * unlockDropped build their requests. A mouse drag runs through beginDrag and endDrag, while the
 * keyboard goes straight from pick to drop.
 */
#include <QApplication>
#include <QCursor>

#include "mainwindow/main_window.h"
#include "platform/qt/twips.h"
#include "safe/lock_file.h"
#include "safe/operation_outcomes.h"
#include "safe/safe_names.h"
#include "safe/unlock_file.h"

namespace brennik {

// Row 3 gives 3 * 200 + 240 = 840 twips; from row 13 on the icon starts at a fixed 1440.
int MainWindow::dragSourceTop(int index) { return index <= 12 ? index * 200 + 240 : 1440; }

void MainWindow::onFilePressed(Qt::MouseButton button) {
    if (button == Qt::RightButton) return;
    const int index = fileList_->currentRow();
    if (!pickFile(index)) return;
    PlayCue("grab.wav");
    moveInTwips(fileDragIcon_, leftInTwips(fileDragIcon_), dragSourceTop(index));
    beginDrag(fileDragIcon_);
}

void MainWindow::onSafeListPressed() {
    const int index = safeList_->currentRow();
    if (!pickSafeListEntry(index)) return;
    PlayCue("grab.wav");
    moveInTwips(entryDragIcon_, leftInTwips(entryDragIcon_), dragSourceTop(index));
    beginDrag(entryDragIcon_);
}

// Enter on a list is the keyboard's drag and drop: the same pick, then the same drop.
void MainWindow::onFileEntered() {
    if (pickFile(fileList_->currentRow())) onDropOnSafe();
}

void MainWindow::onSafeListEntered() {
    if (pickSafeListEntry(safeList_->currentRow())) onDropOnSafe();
}

bool MainWindow::pickFile(int index) {
    // A press with no entry under it, in an empty folder, picks nothing.
    if (index < 0) return false;
    // A file that went away since the list was filled is passed over without a word.
    return pickPlainFile(state_.CurrentFolder, fileList_->entryText(index)).allowed();
}

LockCheck MainWindow::pickPlainFile(const std::string& folder, const std::string& name) {
    // The name is stored whatever the check says, but pick_ and pickFolder_ change only for an
    // allowed file.
    state_.SelectedName = name;
    LockCheck check = lockRefusal(services_, folder, name);
    if (check.verdict == LockVerdict::Refused) warn(check.message);
    if (check.allowed()) {
        pick_ = Pick::PlainFile;
        pickFolder_ = folder;
    }
    return check;
}

bool MainWindow::pickSafeListEntry(int index) {
    if (index < 0 || index >= safeEntries_.lineCount()) return false;
    state_.SelectedName = safeEntries_.line(index);
    if (state_.SelectedName == kSafeListHeading) return false;
    pick_ = Pick::SafeListEntry;
    return true;
}

void MainWindow::onDropOnSafe() {
    PlayCue("drop.wav");
    // While a password dialog is open, a second drop must not replace dropped_ under it.
    if (password_.window()) return;
    // The dialog's Done works on what was dropped, whatever is browsed or pressed meanwhile.
    dropped_ = {state_.SelectedName, pickFolder_};
    password_.load(pick_);
}

void MainWindow::lockDropped(const std::string& password) {
    const LockRequest request{dropped_.folder, dropped_.name, Secret(password)};
    // The lambda refers to the local request, which works because runOperation calls it before
    // returning.
    runOperation([&] { runLock(request, safeContext_); });
}

void MainWindow::unlockDropped(const std::string& password) {
    const UnlockRequest request{dropped_.name, Secret(password)};
    runOperation([&] { runUnlock(request, safeContext_); });
}

void MainWindow::runOperation(const std::function<void()>& operation) {
    operationRunning_ = true;
    archiverProgress_->begin();
    operation();
    archiverProgress_->end();
    operationRunning_ = false;
    // Tested last, so that the session ends only after the progress display and the running flag
    // are reset.
    if (endAfterOperation_) endSession();
}

void MainWindow::beginDrag(QLabel* source) {
    // Qt stacks override cursors: one left from an unfinished drag is popped first, so that the
    // single restore in endDrag is enough.
    if (dragging_) QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(QCursor(source->pixmap()));
    dragging_ = true;
}

void MainWindow::endDrag(QPoint globalPoint) {
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    if (safePicture_->rect().contains(safePicture_->mapFromGlobal(globalPoint))) onDropOnSafe();
}

}  // namespace brennik
