#include <QApplication>
#include <QCursor>

#include "common/nth_field.h"
#include "mainwindow/form1.h"
#include "platform/qt/twips.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = lowerAscii(c);
    return text;
}

}  // namespace

int Form1::dragSourceTop(int index) { return index <= 12 ? index * 200 + 240 : 1440; }

void Form1::File1MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) return;
    const int index = File1->currentRow();
    // A press with no entry under it, in an empty folder, picks nothing.
    if (index < 0) return;
    state_.SelectedName = File1->entryText(index);
    const std::string& name = state_.SelectedName;
    auto refuse = [&](const std::string& text) {
        services_.messages.show(text, MessageExclamation, caption());
    };
    std::string extension = lowered(NthField(name, '.', 2));
    if (extension == "safe") return refuse(name + " is already Encrypted.");
    if (extension == "zip") return refuse("Skipping ZIP File.");
    if (!NthField(state_.CurrentFolder + name, '.', 3).empty()) {
        return refuse("Cannot process path\\files with more than 1 extension.");
    }
    auto attributes =
        services_.files.attributes(Dir1->path() + Separator(state_.CurrentFolder) + name);
    // A file that went away since the list was filled is passed over without a word.
    if (!attributes.ok()) return;
    if (attributes.value & AttributeReadOnly) {
        return refuse(name + " is marked READONLY. Aborting Process.");
    }
    PlayCue("grab.wav");
    moveInTwips(Picture1, leftInTwips(Picture1), dragSourceTop(index));
    OperationMark = "ZIP";
    beginDrag(Picture1);
}

void Form1::List1MouseDown() {
    const int index = List1->currentRow();
    if (index < 0) return;
    state_.SelectedName = List1->entryText(index);
    if (state_.SelectedName == kSafeListHeading) return;
    PlayCue("grab.wav");
    moveInTwips(Picture2, leftInTwips(Picture2), dragSourceTop(index));
    OperationMark = "";
    beginDrag(Picture2);
}

void Form1::SafeImageDragDrop() {
    PlayCue("drop.wav");
    password_.load();
}

void Form1::beginDrag(QLabel* source) {
    if (dragging_) QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(QCursor(source->pixmap()));
    dragging_ = true;
}

void Form1::endDrag(QPoint globalPoint) {
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    if (SafeImage->rect().contains(SafeImage->mapFromGlobal(globalPoint))) SafeImageDragDrop();
}

}  // namespace brennik
