#pragma once

#include <string>

#include "common/program_services.h"
#include "mainwindow/main_window.h"
#include "platform/host_platform.h"
#include "platform/processes/instance_lock.h"
#include "platform/processes/process_starter.h"
#include "platform/processes/program_end.h"
#include "platform/processes/window_registry.h"
#include "platform/qt/gui_clock.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/qt_sound_player.h"

namespace brennik {

// The main program's services on this machine, as the program runs with them: the layer set
// up from the environment, the settings file in the system folder, the real boxes, pointer,
// sound, clock, processes and window registry. Needs the application object.
class HostServices {
  public:
    // programFolder: the host folder that holds the executables.
    explicit HostServices(std::string programFolder);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    ProgramServices& services() { return services_; }
    const LaunchFacts& facts() const { return facts_; }
    // Where the running copy listens for later starts, in the private runtime folder.
    std::string channelPath() const;
    // This copy listens there now: an end at once removes the socket too.
    void listensOnChannel() { end_.removeAtEnd(channelPath()); }
    // The window that owns a message box when no window of the program is active.
    void setMainWindow(QWidget* window) { messages_.setMainWindow(window); }

  private:
    HostPlatform host_;
    std::string programFolder_;
    ProfileStore store_;
    Settings settings_;
    InstanceLock instance_;
    QtMessageBoxes messages_;
    QtPointer pointer_;
    QtSoundPlayer sound_;
    GuiClock clock_;
    ImmediateProgramEnd end_;
    HostProcessStarter processes_;
    WindowRegistry windows_;
    ThumbnailCache thumbnails_;
    ProgramServices services_;
    LaunchFacts facts_;
};

}  // namespace brennik
