#include "platform/qt/window_system.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QtGlobal>

namespace brennik {

void preferX11WhereAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

}  // namespace brennik

namespace brennik {

void useDesignFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

}  // namespace brennik
