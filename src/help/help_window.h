#pragma once

#include <memory>
#include <string>

#include "common/help_page_table.h"
#include "help/help_page_window.h"

namespace brennik {

// The help window's life: built on first use, destroyed with its mark, caption and text when it
// closes, built afresh at its own place by the next showing.
class HelpWindow {
  public:
    HelpWindow(AppState& state, ProgramServices& services, const QWidget& mainWindow)
        : state_(state), services_(services), mainWindow_(mainWindow) {}
    ~HelpWindow();

    // Shows page under its caption; a page whose caption comes first has it set before the
    // showing, any other after it (unless the showing closed the window).
    void ShowHelpPage(const HelpPage& page);
    // Keeps the window where it stands until it closes, building it (hidden) when it is not
    // open: the first run's showing.
    void keepPlace();
    // The open window stays on top while the main window does.
    void followStayOnTop();
    // Closes the window if it is open.
    void unload();
    // The open window, or nullptr.
    HelpPageWindow* window() const { return form_.get(); }

  private:
    HelpPageWindow& form();

    AppState& state_;
    ProgramServices& services_;
    const QWidget& mainWindow_;
    std::unique_ptr<HelpPageWindow> form_;
};

}  // namespace brennik
