#pragma once

#include <QWidget>

#include <string>

#include "common/program_services.h"

namespace brennik {

// A message box with the exclamation icon under the main window's caption.
inline void warnUnder(const QWidget& mainWindow, ProgramServices& services,
                      const std::string& text) {
    services.messages.show(text, MessageExclamation, mainWindow.windowTitle().toStdString());
}

}  // namespace brennik
