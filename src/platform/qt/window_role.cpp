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
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWindow);
        return true;
    }();
    static_cast<void>(installed);
    window->setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace brennik
