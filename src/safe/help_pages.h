#pragma once

#include <string>

namespace brennik {

// Showing a help page, which the safe operations need without knowing the help window.
class HelpPages {
  public:
    virtual ~HelpPages() = default;
    virtual void ShowHelpPage(const std::string& page, const std::string& caption,
                              bool captionFirst) = 0;
};

}  // namespace brennik
