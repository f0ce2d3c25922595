#pragma once

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "mainwindow/safe_menu.h"
#include "platform/qt/file_box.h"
#include "platform/qt/press_list_box.h"
#include "safe/lock_refusal.h"
#include "safe/pick.h"
#include "safe/safe_list.h"

namespace brennik {

// What was picked last: a plain file in its folder, or a safe-list entry; its name is
// SelectedName.
struct Picked {
    Pick pick = Pick::None;
    std::string name;
    std::string folder;  // of a plain file
};

// Picking and dropping: a press on a file or a safe-list entry picks it and the pointer carries
// its picture ("Picture1", "Picture2"); the release on the safe drops it. Enter on a list is the
// keyboard's drag and drop: the same pick, then the same drop.
class PickAndDrop : public QObject {
    Q_OBJECT
  public:
    struct Controls {
        FileBox& files;
        PressListBox& safeList;
        QWidget& safePicture;  // the drop target
    };
    PickAndDrop(QWidget& window, AppState& state, ProgramServices& services, SafeMenu& menu,
                SafeList& entries, const Controls& controls);

    QLabel& fileDragIcon() { return *fileDragIcon_; }
    Picked current() const { return {pick_, state_.SelectedName, pickFolder_}; }
    // Another folder is shown: nothing is picked.
    void forget() { pick_ = Pick::None; }

    // Picks the file name in folder for a lock when it may be locked; says why it may not,
    // except for a file that is gone, which the caller decides about.
    LockCheck pickPlainFile(const std::string& folder, const std::string& name);

    // Enter on the safe list's current entry: its pick, then its drop.
    void takeEntryEnter();
    // The drop on the safe of what was picked.
    void dropOnSafe();

  signals:
    // Something picked was dropped on the safe: current() says what.
    void dropped();

  private:
    // The presses, Enter and the release of the two lists.
    void takeFilePress(Qt::MouseButton button);
    void takeEntryPress();
    void takeFileEnter();
    void endDrag(QPoint globalPoint);
    // The checks of a press on a list entry; true when it picked something to drop.
    bool pickFile(int index);
    bool pickSafeListEntry(int index);
    void beginDrag(QLabel* source, int index);

    QWidget& window_;
    AppState& state_;
    ProgramServices& services_;
    SafeMenu& menu_;
    SafeList& entries_;
    Controls controls_;
    QLabel* fileDragIcon_;
    QLabel* entryDragIcon_;
    Pick pick_ = Pick::None;
    // The folder of the plain file picked last.
    std::string pickFolder_;
    bool dragging_ = false;
};

}  // namespace brennik
