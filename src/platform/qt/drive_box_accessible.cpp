/*
 * Gives drive boxes their own accessible interface through a factory that the toolkit asks when it
 * needs one for an object. The interface reports the current text as its value and the popup's
 * list as its one child, and leaves other texts and actions to the base class.
 */
#include "platform/qt/drive_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

#include "platform/qt/drive_box.h"

namespace brennik {

namespace {

class DriveBoxAccessible final : public QAccessibleWidget {
  public:
    explicit DriveBoxAccessible(DriveBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Both actions go through DriveBox::showPopup, so the drives are read anew here too.
        if (name == showMenuAction() || name == pressAction()) {
            box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    // The cast holds because accessibleFor creates this interface for a DriveBox only.
    DriveBox* box() const { return static_cast<DriveBox*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* box = qobject_cast<DriveBox*>(object)) return new DriveBoxAccessible(box);
    // Null leaves the object to the other factories.
    return nullptr;
}

}  // namespace

void installDriveBoxAccessibility() {
    // The toolkit takes a factory once, however often it is handed over.
    QAccessible::installFactory(accessibleFor);
}

}  // namespace brennik
