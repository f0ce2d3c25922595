#pragma once

#include "common/settings.h"
#include "platform/basics/clock.h"
#include "platform/desktop/thumbnail_cache.h"
#include "platform/desktop/window_services.h"
#include "platform/files/file_services.h"
#include "platform/processes/process_starter.h"
#include "platform/processes/window_registry.h"

namespace brennik {

// Everything the main program's windows and steps are given to work with, passed whole; tests
// pass their own.
struct ProgramServices {
    FileServices& files;
    Settings& settings;
    MessageBoxes& messages;
    Pointer& pointer;
    SoundPlayer& sound;
    Clock& clock;
    ProgramEnd& end;
    ProcessStarter& processes;
    WindowRegistry& windows;
    ThumbnailCache& thumbnails;
};

}  // namespace brennik
