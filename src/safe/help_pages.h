#pragma once

#include "common/help_page_table.h"

namespace brennik {

// Showing a help page, which the safe operations need without knowing the help window.
class HelpPages {
  public:
    virtual ~HelpPages() = default;
    virtual void ShowHelpPage(const HelpPage& page) = 0;
};

}  // namespace brennik
