/*
 * Swaps the main window for a small icon window and back. The icon window is built and wired on
 * first use, and again after unload has dropped it.
 */
#include "help/desktop_icon.h"

namespace brennik {

DesktopIcon::DesktopIcon(HelpContext& context, QWidget& mainWindow)
    : context_(context), mainWindow_(mainWindow) {}

DesktopIcon::~DesktopIcon() = default;

Form3& DesktopIcon::window() {
    if (!form_) {
        form_ = std::make_unique<Form3>(context_);
        QObject::connect(form_.get(), &Form3::pressed, [this] { bringMainWindowBack(); });
        form_->load();
    }
    return *form_;
}

void DesktopIcon::ShowDesktopIcon() {
    // Shown before the main window is hidden, so the program keeps a window on screen.
    window().show();
    mainWindow_.hide();
}

void DesktopIcon::bringMainWindowBack() {
    mainWindow_.show();
    mainWindow_.raise();
    mainWindow_.activateWindow();
    form_->hide();
}

void DesktopIcon::unload() {
    if (form_) form_->close();
    form_.reset();
}

}  // namespace brennik
