#pragma once

#include <memory>

#include "mainwindow/desktop_icon_window.h"

namespace brennik {

// The desktop icon window's life: built and loaded on first use, hidden and shown for the rest
// of the run, closed at quit.
class DesktopIcon {
  public:
    DesktopIcon(ProgramServices& services, QWidget& mainWindow);
    ~DesktopIcon();

    // Shows the icon window and hides the main window.
    void ShowDesktopIcon();
    // The window, built and loaded when it is not yet.
    DesktopIconWindow& window();
    // Closes the window if it exists.
    void unload();
    bool loaded() const { return form_ != nullptr; }
    // Whether the icon stands in for the main window now.
    bool shown() const { return form_ && form_->isVisible(); }
    // What a press on the icon does: the main window back, the icon hidden.
    void bringMainWindowBack();

  private:
    ProgramServices& services_;
    QWidget& mainWindow_;
    std::unique_ptr<DesktopIconWindow> form_;
};

}  // namespace brennik
