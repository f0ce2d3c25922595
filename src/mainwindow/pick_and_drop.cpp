#include "mainwindow/pick_and_drop.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>

#include "mainwindow/window_warning.h"
#include "platform/qt/twips.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

QLabel* dragSource(QWidget* parent, const char* name, int left, const char* icon) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QPixmap(icon));
    placeInTwips(picture, left, 2520, 135, 135);
    picture->hide();
    return picture;
}

int dragSourceTop(int index) { return index <= 12 ? index * 200 + 240 : 1440; }

}  // namespace

PickAndDrop::PickAndDrop(QWidget& window, AppState& state, ProgramServices& services,
                         SafeMenu& menu, SafeList& entries, const Controls& controls)
    : QObject(&window),
      window_(window),
      state_(state),
      services_(services),
      menu_(menu),
      entries_(entries),
      controls_(controls) {
    setObjectName("pickAndDrop");
    fileDragIcon_ = dragSource(&window, "Picture1", 3360, ":/art/drag_file.png");
    entryDragIcon_ = dragSource(&window, "Picture2", 1080, ":/art/drag_entry.png");
    fileDragIcon_->setAccessibleName("Dragged file");
    entryDragIcon_->setAccessibleName("Dragged safe-list entry");
    connect(&controls_.files, &FileBox::pressed, this, &PickAndDrop::takeFilePress);
    connect(&controls_.safeList, &PressListBox::pressed, this, [this] { takeEntryPress(); });
    connect(&controls_.files, &FileBox::released, this, &PickAndDrop::endDrag);
    connect(&controls_.safeList, &PressListBox::released, this, &PickAndDrop::endDrag);
    connect(&controls_.files, &FileBox::entered, this, &PickAndDrop::takeFileEnter);
    connect(&controls_.safeList, &PressListBox::entered, this, &PickAndDrop::takeEntryEnter);
}

void PickAndDrop::takeFilePress(Qt::MouseButton button) {
    if (button == Qt::RightButton) return;
    const int index = controls_.files.currentRow();
    if (pickFile(index)) beginDrag(fileDragIcon_, index);
}

void PickAndDrop::takeEntryPress() {
    const int index = controls_.safeList.currentRow();
    if (pickSafeListEntry(index)) beginDrag(entryDragIcon_, index);
}

void PickAndDrop::takeFileEnter() {
    if (pickFile(controls_.files.currentRow())) dropOnSafe();
}

void PickAndDrop::takeEntryEnter() {
    if (pickSafeListEntry(controls_.safeList.currentRow())) dropOnSafe();
}

bool PickAndDrop::pickFile(int index) {
    // A press with no entry under it, in an empty folder, picks nothing.
    if (index < 0) return false;
    // A file that went away since the list was filled is passed over without a word.
    return pickPlainFile(state_.CurrentFolder, controls_.files.entryText(index)).allowed();
}

LockCheck PickAndDrop::pickPlainFile(const std::string& folder, const std::string& name) {
    state_.SelectedName = name;
    LockCheck check = lockRefusal(services_, folder, name);
    if (check.verdict == LockVerdict::Refused) warnUnder(window_, services_, check.message);
    if (check.allowed()) {
        pick_ = Pick::PlainFile;
        pickFolder_ = folder;
    }
    return check;
}

bool PickAndDrop::pickSafeListEntry(int index) {
    if (index < 0 || index >= entries_.lineCount()) return false;
    state_.SelectedName = entries_.line(index);
    if (state_.SelectedName == kSafeListHeading) return false;
    pick_ = Pick::SafeListEntry;
    return true;
}

void PickAndDrop::beginDrag(QLabel* source, int index) {
    menu_.playCue("grab.wav");
    moveInTwips(source, leftInTwips(source), dragSourceTop(index));
    if (dragging_) QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(QCursor(source->pixmap()));
    dragging_ = true;
}

void PickAndDrop::endDrag(QPoint globalPoint) {
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    QWidget& safe = controls_.safePicture;
    if (safe.rect().contains(safe.mapFromGlobal(globalPoint))) dropOnSafe();
}

void PickAndDrop::dropOnSafe() {
    menu_.playCue("drop.wav");
    emit dropped();
}

}  // namespace brennik
