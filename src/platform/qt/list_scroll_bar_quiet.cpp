#include "platform/qt/list_scroll_bar_quiet.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QScrollBar>

namespace brennik {

namespace {

// A scroll bar of a list, or the frame the list keeps one in beside its items.
bool isAListsScrollBar(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    if (qobject_cast<QScrollBar*>(widget)) {
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(above)) return true;
        }
        return false;
    }
    auto* list = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    return list && widget != list->viewport() &&
           widget->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void passOnAllButScrollBars(QAccessibleEvent* event) {
    if (isAListsScrollBar(event->object())) return;
    // The toolkit hands an event to the platform only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnAllButScrollBars);
}

}  // namespace

void quietListScrollBars() { QAccessible::installUpdateHandler(passOnAllButScrollBars); }

}  // namespace brennik
