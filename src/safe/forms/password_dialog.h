#pragma once

#include <memory>

#include "safe/forms/form2.h"

namespace brennik {

// The password dialog's life: loaded by a drop (a second load while it is open does nothing),
// unloaded by Cancel, by the lock or unlock at their start, or at quit. Unloading enables
// Verify again and keeps Password; the end of the dialog object (the program's end) clears it.
class PasswordDialog {
  public:
    explicit PasswordDialog(Form2Context& context) : context_(context) {}
    ~PasswordDialog();

    void load();
    void unload();
    // The open dialog, or nullptr.
    Form2* window() const { return form_.get(); }

  private:
    Form2Context& context_;
    std::unique_ptr<Form2> form_;
    std::unique_ptr<Form2> retired_;
};

}  // namespace brennik
