#include "platform/qt/window_system.h"

#include <QByteArray>
#include <QtGlobal>

namespace brennik {

void preferX11WhereAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

}  // namespace brennik
