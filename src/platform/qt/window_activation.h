#pragma once

class QWidget;

namespace brennik {

// After a window that had the keyboard was hidden and shown again: gives the keyboard back to
// keyboard (the window's focus widget before the hiding). The window system may report the
// window as focused all along, and the hiding took the activation away from the widgets.
void keepKeyboardAfterShowingAgain(QWidget* window, QWidget* keyboard);

}  // namespace brennik
