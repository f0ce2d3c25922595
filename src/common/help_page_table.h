#pragma once

#include <span>
#include <string>

namespace brennik {

// Every help page the program shows; each is the file "<name>.dat" in the program folder.
enum class HelpPageId {
    About,
    GettingStarted,
    UsingTheIcon,
    UsingPasswords,
    UserOptions,
    TechnicalSupport,
    Contest,
    Legal,
    ExtractMissing,
    AddMissing,
};

struct HelpPage {
    HelpPageId id;
    const char* name;
    const char* caption;  // the help window's caption while it shows the page
    bool captionFirst;    // the caption is set before the window shows
};

// The pages in the order of their names.
std::span<const HelpPage> helpPages();
const HelpPage& helpPage(HelpPageId id);
// The page's file name in the program folder.
std::string helpPageFileName(const std::string& name);

}  // namespace brennik
