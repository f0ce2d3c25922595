#include "platform/qt/drive_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

#include <algorithm>

#include "platform/qt/drive_box.h"
#include "platform/qt/unselectable_text.h"

namespace brennik {

namespace {

// The drive shown is the box's value and, read only, its text: a screen reader says a combo
// box's text where no selection of its list tells it the value (none does with this toolkit).
class DriveBoxAccessible final : public QAccessibleWidget, public UnselectableText {
  public:
    explicit DriveBoxAccessible(DriveBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int start, int end) const override {
        return box()->currentText().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return static_cast<int>(box()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    QRect characterRect(int) const override { return {}; }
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
