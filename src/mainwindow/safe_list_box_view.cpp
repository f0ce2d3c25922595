#include "mainwindow/safe_list_box_view.h"

namespace brennik {

void SafeListBoxView::linesReset(const NameList& lines) {
    box_.clearEntries();
    // In one pass: a list of many entries is drawn once.
    auto entries = box_.batch();
    for (std::size_t i = 0; i < lines.size(); ++i) entries.add(lines[i]);
}

void SafeListBoxView::lineAdded(const std::string& line) { box_.addEntry(line); }

void SafeListBoxView::lineRemoved(int position) { box_.removeEntry(position); }

}  // namespace brennik
