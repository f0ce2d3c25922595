#pragma once

#include <QObject>

#include <memory>

#include "safe/forms/password_form.h"

namespace brennik {

// The password dialog's life: loaded by a drop (a second load while it is open does nothing),
// unloaded by Cancel, by the lock or unlock at their start, or at quit. Unloading enables
// Verify again and wipes the password box; the lock and unlock wipe Password, and so does the
// end of the dialog object (the program's end).
class PasswordDialog : public QObject {
    Q_OBJECT
  public:
    PasswordDialog(AppState& state, ProgramServices& services, const QWidget& mainWindow);
    ~PasswordDialog() override;

    void load(Pick pick);
    void unload();
    // The open dialog, or nullptr.
    PasswordForm* window() const { return form_.get(); }

  signals:
    // Done was accepted with password for the pick the dialog was opened for.
    void lockRequested(const std::string& password);
    void unlockRequested(const std::string& password);

  private:
    AppState& state_;
    ProgramServices& services_;
    const QWidget& mainWindow_;
    std::unique_ptr<PasswordForm> form_;
    std::unique_ptr<PasswordForm> retired_;
};

}  // namespace brennik
