#pragma once

#include <functional>
#include <string>

#include "common/app_state.h"
#include "common/settings.h"
#include "platform/file_services.h"
#include "platform/window_services.h"

namespace brennik {

// What the help window and the desktop icon window are given.
struct HelpContext {
    AppState& state;
    FileServices& files;
    Settings& settings;
    MessageBoxes& messages;
    // The main window's caption at this moment, which titles every message.
    std::function<std::string()> mainCaption;
};

}  // namespace brennik
