#pragma once

#include <QAccessible>

namespace brennik {

// The parts of an accessible text that no one selects, moves a caret in or scrolls: a box's
// shown value, a password's bullets. What the text is, and where it stands, each says itself.
class UnselectableText : public QAccessibleTextInterface {
  public:
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
};

}  // namespace brennik
