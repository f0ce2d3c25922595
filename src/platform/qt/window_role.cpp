#include "platform/qt/window_role.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace brennik {

namespace {

constexpr const char* kRoleProperty = "brennikWindowRole";

QAccessibleInterface* accessibleWindow(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow()) return nullptr;
    QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void setAccessibleWindowRole(QWidget* window, QAccessible::Role role) {
    // The toolkit takes a factory once, however often it is handed over.
    QAccessible::installFactory(accessibleWindow);
    window->setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace brennik
