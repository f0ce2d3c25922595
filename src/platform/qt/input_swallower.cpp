/*
 * Puts an event filter on the application object for exactly as long as the swallower exists, so
 * scope alone decides when input is dropped.
 */
#include "platform/qt/input_swallower.h"

#include <QCoreApplication>
#include <QEvent>

namespace brennik {

InputSwallower::InputSwallower() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

// The application object may already be gone here, hence the second lookup.
InputSwallower::~InputSwallower() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

// True ends an event's delivery before its receiver sees it; false lets it go on as usual.
bool InputSwallower::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

}  // namespace brennik
