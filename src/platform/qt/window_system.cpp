#include "platform/qt/window_system.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

namespace brennik {

void preferX11WhereAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

void nameTheProgram(const char* name) {
    QCoreApplication::setApplicationName(name);
    // X11 takes the instance part of a window's class from this, not from argv[0].
    if (qEnvironmentVariableIsEmpty("RESOURCE_NAME")) qputenv("RESOURCE_NAME", name);
}

}  // namespace brennik

namespace brennik {

bool minimizedOnScreen(const QWidget* window) {
    if (!window->isMinimized()) return false;
    // An iconified X11 window is unmapped; one that Qt still reports exposed was never iconified.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->windowHandle()) {
        return !window->windowHandle()->isExposed();
    }
    return true;
}

void useDesignFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

}  // namespace brennik
