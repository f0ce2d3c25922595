#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/program_services.h"
#include "mainwindow/pick_and_drop.h"
#include "mainwindow/safe_operations.h"
#include "platform/qt/outside_drop.h"
#include "platform/qt/press_list_box.h"
#include "safe/safe_context.h"

namespace brennik {

// Files that come from outside the window: dropped on the safe by another program, named on
// the command line, or handed over by a later start. Each is taken as a file dropped from the
// file list, in its own folder; a safe file is unlocked as Enter on its entry, or first put on
// the list.
class HandOvers : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        SafeContext& context;
        PickAndDrop& picks;
        SafeOperations& operations;
        PressListBox& safeList;
        // Brings the window forward, the keyboard to whichever of its windows asks for it.
        std::function<void()> comeForward;
    };
    HandOvers(QWidget& window, const Parts& parts);

    void takeOutsideDrop(const OutsideDrop& drop);
    // A file named on the command line, once the window stands.
    void takeCommandLineFile(const std::string& hostPath);
    // A file a later start handed over: taken as that start's command line would have it, with
    // the window forward; while a message box waits for its answer, it waits too; refused while
    // a lock, an unlock or the password dialog is under way, all refused at once in one message.
    void takeHandedFile(const std::string& hostPath);

  private:
    // A safe file from outside that the list does not hold: put on the list after a question,
    // with the record its lock made, and unlocked; a name no lock makes is refused.
    void offerUnknownSafeFile(const std::string& folder, const std::string& name);
    void unlockEntry(int position);
    void takeWaiting();
    void refuse(const std::string& hostPath);
    void sayRefused();
    void warn(const std::string& text);

    QWidget& window_;
    Parts parts_;
    AppState& state_;
    ProgramServices& services_;
    // Hand-overs that came while a message box was open, taken once it is answered; and those
    // refused meanwhile, said together.
    std::vector<std::string> waiting_;
    std::vector<std::string> refused_;
    QTimer* wait_;
};

}  // namespace brennik
