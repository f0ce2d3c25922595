#pragma once

#include <string>

#include "platform/basics/clock.h"
#include "platform/desktop/shell.h"
#include "platform/desktop/window_services.h"

// The desktop shortcut maker: has the shell write a shortcut to the main program into the
// Recent folder, moves it onto the desktop, renames it "Brennik.lnk" and tells the desktop.
namespace brennik {

struct ShortcutServices {
    Shell& shell;
    Clock& clock;
    Pointer& pointer;
    MessageBoxes& messages;
};

class ShortcutMaker {
  public:
    // ownFolder: the Windows path of the folder that holds this program, without "\" at its end.
    ShortcutMaker(ShortcutServices& services, std::string ownFolder);

    // The whole job; false when no shortcut was made, which a message has said.
    bool run();

    // The folder's Windows path with "\" added, or "" when it cannot be had.
    Result<std::string> SpecialFolderPath(int folder);

    std::string ShortcutTarget;
    std::string ShortcutTitle;
    std::string StepText;

  private:
    // The steps after the folder lookups; an error ends them and shows the failure message.
    ErrorNumber placeShortcut(const std::string& target, const std::string& linkName,
                              const std::string& recent, const std::string& desktop);

    ShortcutServices& services_;
};

}  // namespace brennik
