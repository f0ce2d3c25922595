#include "safe/forms/password_dialog.h"

#include "platform/processes/secrets.h"

namespace brennik {

PasswordDialog::PasswordDialog(AppState& state, ProgramServices& services,
                               const QWidget& mainWindow)
    : state_(state), services_(services), mainWindow_(mainWindow) {}

PasswordDialog::~PasswordDialog() { wipe(state_.Password); }

void PasswordDialog::load(Pick pick) {
    if (form_) return;
    retired_.reset();
    form_ = std::make_unique<PasswordForm>(state_, services_, mainWindow_);
    connect(form_.get(), &PasswordForm::cancelled, this, &PasswordDialog::unload);
    connect(form_.get(), &PasswordForm::lockRequested, this, &PasswordDialog::lockRequested);
    connect(form_.get(), &PasswordForm::unlockRequested, this, &PasswordDialog::unlockRequested);
    form_->load(pick);
}

void PasswordDialog::unload() {
    if (!form_) return;
    form_->enableVerify();
    form_->wipeTypedPassword();
    form_->hide();
    // Unloaded from inside its own handlers (Done, Cancel), whose waits keep events going: it
    // is destroyed only by the next load or the program's end, never under them.
    retired_ = std::move(form_);
}

}  // namespace brennik
