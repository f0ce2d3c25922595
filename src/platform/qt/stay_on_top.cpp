#include "platform/qt/stay_on_top.h"

#include <QWidget>
#include <QWindow>

namespace brennik {

void setStayOnTop(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = window->windowHandle()) {
        // Changing a shown widget's flags would hide and re-create it; the native window takes
        // the new flag in place, and the widget is told without telling the window system.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
    if (!on && window->isVisible()) window->raise();
}

}  // namespace brennik
