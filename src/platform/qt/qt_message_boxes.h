#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/desktop/window_services.h"

// Modal message boxes: stands in for the platform's message box with its style codes.
namespace brennik {

// A box belongs to the program's active window, or to the main window when none of the
// program's windows is active (a dialog that has just closed), and stands above its owner
// whatever the owner's stay-on-top state.
class QtMessageBoxes final : public MessageBoxes {
  public:
    int show(const std::string& text, int style, const std::string& title) override;
    void dismissOpen() override;
    bool anyOpen() const override { return opened_ > 0; }
    // The window that owns a box when no visible window of the program is active.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

  private:
    QWidget* owner() const;

    QPointer<QWidget> mainWindow_;
    QPointer<QMessageBox> open_;
    int opened_ = 0;  // boxes open now, one inside another's wait
};

}  // namespace brennik
