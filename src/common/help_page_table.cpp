/*
 * Keeps the fixed table of help pages and looks them up by id, while the file name is built from a
 * page's name alone.
 */
#include "common/help_page_table.h"

#include <algorithm>
#include <iterator>

namespace brennik {

namespace {

// Each HelpPageId needs a row here, because helpPage dereferences its search result without
// checking for the end.
constexpr HelpPage kPages[] = {
    {HelpPageId::About, "BRK000", "About", false},
    {HelpPageId::GettingStarted, "BRK001", "Getting Started", false},
    {HelpPageId::UsingTheIcon, "BRK002", "Using the Icon", true},
    {HelpPageId::UsingPasswords, "BRK003", "Using Passwords", false},
    {HelpPageId::UserOptions, "BRK004", "User Options", false},
    {HelpPageId::TechnicalSupport, "BRK005", "Technical Support", false},
    {HelpPageId::Contest, "BRK006", "Win Contest!", false},
    {HelpPageId::Legal, "BRK007", "Legal", false},
    {HelpPageId::ExtractMissing, "BRK008", "Whoopsie!", true},
    {HelpPageId::AddMissing, "BRK009", "Whoopsie!", true},
};

}  // namespace

// The view stays valid for the whole run, since the table is static.
std::span<const HelpPage> helpPages() { return kPages; }

const HelpPage& helpPage(HelpPageId id) {
    return *std::find_if(std::begin(kPages), std::end(kPages),
                         [id](const HelpPage& page) { return page.id == id; });
}

// "BRK001" gives "BRK001.dat"; the caller puts the folder in front.
std::string helpPageFileName(const std::string& name) { return name + ".dat"; }

}  // namespace brennik
