#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "mainwindow/archiver_progress_bar.h"
#include "mainwindow/pick_and_drop.h"
#include "safe/forms/password_dialog.h"
#include "safe/safe_context.h"

namespace brennik {

// A drop's way to a lock or an unlock: the password dialog opens for what was dropped, and its
// Done runs the operation, with the archiver's progress over the safe, whatever is browsed or
// picked meanwhile. One at a time.
class SafeOperations : public QObject {
    Q_OBJECT
  public:
    SafeOperations(QWidget& window, AppState& state, ProgramServices& services,
                   SafeContext& context, ArchiverProgressBar& progress);

    PasswordDialog& dialog() { return password_; }
    bool running() const { return running_; }
    // A drop: the dialog opens for picked, unless it is open already.
    void askPasswordFor(const Picked& picked);

  signals:
    // A lock or an unlock has ended and its outcome has been shown.
    void ended();

  private:
    void lockDropped(const std::string& password);
    void unlockDropped(const std::string& password);
    void run(const std::function<void()>& operation);

    SafeContext& context_;
    ArchiverProgressBar& progress_;
    PasswordDialog password_;
    Picked dropped_;
    bool running_ = false;
};

}  // namespace brennik
