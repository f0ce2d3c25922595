#pragma once

#include <memory>
#include <string>

#include "help/form4.h"

namespace brennik {

// The help window's life: built on first use, destroyed with its mark, caption and text when it
// closes, built afresh at its own place by the next showing.
class HelpWindow {
  public:
    explicit HelpWindow(HelpContext& context) : context_(context) {}
    ~HelpWindow();

    // Shows page under caption; with captionFirst the heading is set before the showing, else
    // after it (unless the showing closed the window).
    void ShowHelpPage(const std::string& page, const std::string& caption, bool captionFirst);
    // Sets the window's mark, building the window (hidden) when it is not open.
    void setMark(const std::string& mark);
    // Closes the window if it is open.
    void unload();
    // The open window, or nullptr.
    Form4* window() const { return form_.get(); }

  private:
    Form4& form();

    HelpContext& context_;
    std::unique_ptr<Form4> form_;
};

}  // namespace brennik
