/*
 * Restores the activation first and the widget focus second, choosing the way by whether Qt has no
 * active window while the window system reports this one focused.
 */
#include "platform/qt/window_activation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace brennik {

void keepKeyboardAfterShowingAgain(QWidget* window, QWidget* keyboard) {
    if (!keyboard) return;
    if (!QApplication::activeWindow() && QGuiApplication::focusWindow() == window->windowHandle()) {
        QApplication::setActiveWindow(window);
    } else {
        window->activateWindow();
    }
    keyboard->setFocus(Qt::OtherFocusReason);
}

}  // namespace brennik
