#include "platform/qt/check_item_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace brennik {

namespace {

// The menu that shows the action, if one does.
QMenu* menuOf(QAction* action) {
    for (QObject* shown : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(shown)) return menu;
    }
    return nullptr;
}

// An entry of a menu that holds check items: a check item (one that can be checked) says
// whether it is, checked or not; any other entry is a menu item, or a separator, and one that
// opens a menu of its own has that menu as its child.
class MenuEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuEntryAccessible(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && subMenu() ? QAccessible::queryAccessibleInterface(subMenu()) : nullptr;
    }
    int childCount() const override { return subMenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && subMenu() && child->object() == subMenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!action_) return {};
        if (kind == QAccessible::Name) return action_->text().remove(QLatin1Char('&'));
        if (kind == QAccessible::Accelerator) return action_->shortcut().toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QRect place = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override {
        if (!action_) return QAccessible::NoRole;
        if (action_->isSeparator()) return QAccessible::Separator;
        return action_->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = subMenu() != nullptr;
        state.focusable = !action_->isSeparator();
        state.focused = menu_->activeAction() == action_;
        state.disabled = !action_->isEnabled();
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (!action_ || action_->isSeparator()) return {};
        if (subMenu()) return {showMenuAction()};
        return {action_->isCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !actionNames().contains(name)) return;
        if (subMenu()) {
            menu_->setActiveAction(action_);
            return;
        }
        action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QMenu* subMenu() const { return action_ ? action_->menu() : nullptr; }

    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

bool holdsACheckItem(const QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    return std::any_of(actions.begin(), actions.end(),
                       [](const QAction* action) { return action->isCheckable(); });
}

// A menu that holds check items: the toolkit's own finds among its entries only menu items and
// separators, so a screen reader would take a check item for one gone (its place -1) and say
// nothing of it. Its entries are its actions, in their order, each speaking through its own.
class CheckItemMenuAccessible final : public QAccessibleWidget {
  public:
    explicit CheckItemMenuAccessible(QMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        if (index < 0 || index >= actions.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(actions.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        QAction* action = menu()->activeAction();
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return menu()->title().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }

  private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        return holdsACheckItem(menu) ? new CheckItemMenuAccessible(menu) : nullptr;
    }
    auto* action = qobject_cast<QAction*>(object);
    QMenu* menu = action ? menuOf(action) : nullptr;
    return menu && holdsACheckItem(menu) ? new MenuEntryAccessible(action, menu) : nullptr;
}

}  // namespace

void installCheckItemAccessibility() {
    // The toolkit takes a factory once, however often it is handed over.
    QAccessible::installFactory(accessibleFor);
}

}  // namespace brennik
