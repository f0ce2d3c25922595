/*
 * Keeps at most one wait cursor of its own on Qt's override stack, so repeated calls in either
 * direction stay balanced.
 */
#include "platform/qt/qt_pointer.h"

#include <QApplication>

namespace brennik {

void QtPointer::showHourglass() {
    if (hourglass_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
}

void QtPointer::showDefault() {
    if (!hourglass_) return;
    QApplication::restoreOverrideCursor();
    hourglass_ = false;
}

}  // namespace brennik
