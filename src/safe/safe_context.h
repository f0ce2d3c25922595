#pragma once

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "safe/archiver_runner.h"
#include "safe/help_pages.h"

namespace brennik {

// What locking and unlocking need of the main window.
class MainWindowView : public HelpPages {
  public:
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // The lines of the safe list, the heading included.
    virtual int safeListCount() const = 0;
    virtual void appendSafeListEntry(const std::string& name) = 0;
    virtual void removeSafeListEntry(int position) = 0;
    virtual void refreshFileList() = 0;
    // Sets the drive box, the folder box and the file list to a folder, as a user would.
    virtual void moveBrowserTo(const std::string& drive, const std::string& folder) = 0;
    virtual void unloadPasswordDialog() = 0;
};

struct SafeContext {
    AppState& state;
    ProgramServices& services;
    ArchiverRunner& archiver;
    MainWindowView& window;
};

}  // namespace brennik
