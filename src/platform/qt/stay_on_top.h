#pragma once

class QWidget;

namespace brennik {

// Keeps a window above all ordinary windows, or releases it to the top of the ordinary ones,
// without moving or resizing it. Works on a hidden window too. Stands in for SetWindowPos with
// the topmost flags.
void setStayOnTop(QWidget* window, bool on);

}  // namespace brennik
