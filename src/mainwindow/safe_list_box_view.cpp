#include "mainwindow/safe_list_box_view.h"

namespace brennik {

void SafeListBoxView::linesReset(const std::vector<std::string>& lines) {
    box_.clearEntries();
    // In one pass: a list of many entries is drawn once.
    auto entries = box_.batch();
    for (const std::string& line : lines) entries.add(line);
}

void SafeListBoxView::lineAdded(const std::string& line) { box_.addEntry(line); }

void SafeListBoxView::lineRemoved(int position) { box_.removeEntry(position); }

}  // namespace brennik
