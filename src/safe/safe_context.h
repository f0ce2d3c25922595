#pragma once

#include <cstdint>
#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "safe/archiver_runner.h"
#include "safe/help_pages.h"
#include "safe/safe_list.h"
#include "safe/unopenable_safe_files.h"

namespace brennik {

// What locking and unlocking need of the main window: its caption, its browser, the dialog they
// close, the help pages and the questions they ask.
class MainWindowView : public HelpPages {
  public:
    virtual std::string caption() const = 0;
    // Shows caption at once: the thread then waits for the archiver.
    virtual void setCaption(const std::string& caption) = 0;
    virtual void refreshFileList() = 0;
    // Shows how far a long step of the operation's own has come, done of total bytes, and keeps
    // the windows painted; takes no input.
    virtual void showProgress(std::uint64_t done, std::uint64_t total) = 0;
    // Sets the drive box, the folder box and the file list to a folder, as a user would.
    virtual void moveBrowserTo(const std::string& drive, const std::string& folder) = 0;
    virtual void unloadPasswordDialog() = 0;
    // Whether the file at path, which stands where an unlocked file comes back, may be written
    // over: the user's answer.
    virtual bool mayOverwrite(const std::string& path) = 0;
};

struct SafeContext {
    AppState& state;
    ProgramServices& services;
    ArchiverRunner& archiver;
    MainWindowView& window;
    SafeList& safeList;
    UnopenableSafeFiles& unopenable;
};

}  // namespace brennik
