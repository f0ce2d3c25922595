/*
 * Every use goes through form(), which builds the window when the pointer is null, or through a
 * null check that leaves a closed window closed.
 */
#include "help/help_window.h"

namespace brennik {

HelpWindow::~HelpWindow() = default;

HelpPageWindow& HelpWindow::form() {
    if (!form_) {
        form_ = std::make_unique<HelpPageWindow>(state_, services_, mainWindow_);
        QObject::connect(form_.get(), &HelpPageWindow::closed, [this] {
            // Destroyed once the event that closed it is done with it.
            form_.release()->deleteLater();
        });
    }
    return *form_;
}

void HelpWindow::ShowHelpPage(const HelpPage& page) {
    state_.HelpPage = page.name;
    if (page.captionFirst) {
        form().setFrameCaption(page.caption);
        form().showActivated();
        return;
    }
    form().showActivated();
    // form_ is tested directly, since form() would build a new window, never shown, just to
    // caption it.
    if (form_) form_->setFrameCaption(page.caption);
}

void HelpWindow::keepPlace() { form().keepPlace(); }

void HelpWindow::followStayOnTop() {
    if (form_) form_->followStayOnTop();
}

void HelpWindow::unload() {
    if (form_) form_->close();
}

}  // namespace brennik
