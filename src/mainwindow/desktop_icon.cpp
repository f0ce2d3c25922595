/*
 * Swaps the main window and a small icon window, so that one takes the other's place on the
 * screen. The icon's pressed signal leads back to bringMainWindowBack().
 */
#include "mainwindow/desktop_icon.h"

namespace brennik {

DesktopIcon::DesktopIcon(ProgramServices& services, QWidget& mainWindow)
    : services_(services), mainWindow_(mainWindow) {}

DesktopIcon::~DesktopIcon() = default;

DesktopIconWindow& DesktopIcon::window() {
    if (!form_) {
        form_ = std::make_unique<DesktopIconWindow>(services_);
        QObject::connect(form_.get(), &DesktopIconWindow::pressed,
                         [this] { bringMainWindowBack(); });
        form_->load();
    }
    return *form_;
}

void DesktopIcon::ShowDesktopIcon() {
    // The icon appears before the main window goes, so one of the two is visible throughout.
    window().show();
    mainWindow_.hide();
    // The keyboard goes with the main window's place: Enter or Space brings it back.
    window().raise();
    window().activateWindow();
}

void DesktopIcon::bringMainWindowBack() {
    mainWindow_.show();
    mainWindow_.raise();
    mainWindow_.activateWindow();
    // Uses form_ directly, so the icon window must have been built before.
    form_->hide();
}

void DesktopIcon::unload() {
    if (form_) form_->closeForGood();
    form_.reset();
}

}  // namespace brennik
