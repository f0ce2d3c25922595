#include "platform/qt/check_item_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace brennik {

namespace {

// The menu that shows the action, if one does.
QMenu* menuOf(QAction* action) {
    for (QObject* shown : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(shown)) return menu;
    }
    return nullptr;
}

class CheckItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CheckItemAccessible(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!action_ || kind != QAccessible::Name) return {};
        QString name = action_->text();
        return name.remove(QLatin1Char('&'));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QRect place = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.checkable = true;
        state.checked = action_->isChecked();
        state.focusable = true;
        state.focused = menu_->activeAction() == action_;
        state.disabled = !action_->isEnabled();
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() && action_) action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    if (!action || !action->isCheckable()) return nullptr;
    QMenu* menu = menuOf(action);
    return menu ? new CheckItemAccessible(action, menu) : nullptr;
}

}  // namespace

void installCheckItemAccessibility() {
    // The toolkit takes a factory once, however often it is handed over.
    QAccessible::installFactory(accessibleFor);
}

}  // namespace brennik
