#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/program_services.h"
#include "mainwindow/browser.h"
#include "mainwindow/panels.h"
#include "mainwindow/safe_menu.h"
#include "mainwindow/window_frame.h"
#include "safe/safe_list.h"

namespace brennik {

// What the start-up learns from the process rather than from the settings.
struct LaunchFacts {
    std::string programFolder;  // host path of the folder that holds the executables
    bool anotherCopyRunning = false;
    // The runtime folder (host path) when it is not the user's own private folder, else "".
    std::string unsafeRuntimeFolder;
    // Asks the running copy to bring its window forward, after this start said it runs.
    std::function<void()> bringRunningCopyForward;
};

// The main window's start-up: whether the program may run, then the window as the settings
// left it (a later run) or as a first run places it, the safe list filled and checked once.
class StartUp {
  public:
    struct Parts {
        WindowFrame& frame;
        SafeMenu& menu;
        Browser& browser;
        Panels& panels;
        SafeList& entries;
    };
    StartUp(QWidget& window, AppState& state, ProgramServices& services, const Parts& parts);

    // False when the program ended during it (another copy runs, say).
    bool run(const LaunchFacts& facts);

  private:
    bool mayRun(const LaunchFacts& facts);
    void sayUnsavedSettings();
    void loadLaterRun(const std::string& position);
    void loadFirstRun();
    // Fills the safe list and says once what interrupted locks and unlocks left in the folders
    // of its records and in lastFolder, where the last lock ran (its files in lastListing when
    // the browser has read them). Whether it gave any file a new name.
    bool fillAndCheckSafeList(const std::string& lastFolder,
                              std::optional<std::vector<std::string>> lastListing);
    void warn(const std::string& text);

    QWidget& window_;
    AppState& state_;
    ProgramServices& services_;
    Parts parts_;
};

}  // namespace brennik
