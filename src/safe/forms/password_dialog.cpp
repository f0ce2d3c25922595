#include "safe/forms/password_dialog.h"

namespace brennik {

PasswordDialog::~PasswordDialog() { context_.state.Password.clear(); }

void PasswordDialog::load() {
    if (form_) return;
    retired_.reset();
    form_ = std::make_unique<Form2>(context_);
    QObject::connect(form_.get(), &Form2::cancelled, [this] { unload(); });
    form_->load();
}

void PasswordDialog::unload() {
    if (!form_) return;
    form_->Check1->setEnabled(true);
    form_->hide();
    // Unloaded from inside its own handlers (Done, Cancel), whose waits keep events going: it
    // is destroyed only by the next load or the program's end, never under them.
    retired_ = std::move(form_);
}

}  // namespace brennik
