#pragma once

#include <string>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/file_services.h"
#include "platform/process_starter.h"
#include "platform/window_registry.h"
#include "platform/window_services.h"

namespace brennik {

// What the main program's windows are given to work with; tests pass their own.
struct MainServices {
    FileServices& files;
    Settings& settings;
    MessageBoxes& messages;
    Pointer& pointer;
    SoundPlayer& sound;
    Clock& clock;
    ProgramEnd& end;
    ProcessStarter& processes;
    WindowRegistry& windows;
    std::string programFolder;  // host path of the folder that holds the executables
    bool anotherInstanceRunning = false;
};

}  // namespace brennik
