#pragma once

#include <string>

namespace brennik {

// The one record of the running main program. Nothing here outlives the run except through the
// settings file.
struct AppState {
    std::string AppFolder;      // the program folder as a Windows path, ending in "\"
    std::string SettingsFile;   // "Brennik.ini", resolved in the system folder
    std::string WindowTitle;    // the main window's caption while it is not busy
    std::string CurrentFolder;  // the folder whose files the file list shows
    std::string SelectedName;   // the picked file name or safe-list entry
    std::string Password;       // the accepted password
    std::string HelpPage;       // the help page to show
    int FailedAttempts = 0;     // failed unlocks in a row in this run
};

}  // namespace brennik
