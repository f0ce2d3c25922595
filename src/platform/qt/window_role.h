#pragma once

#include <QAccessible>

class QWidget;

// What a screen reader is told a window of ours is: the toolkit tells a plain widget window as
// a filler, which says nothing.
namespace brennik {

void setAccessibleWindowRole(QWidget* window, QAccessible::Role role);

}  // namespace brennik
