/*
 * Gives Qt's accessibility layer an interface of its own for each PasswordBox, made by a factory
 * that Qt calls with the object in question. The interface stores no text: length and cursor are
 * read from the box at each call, and the text is built from that length as bullets.
 */
#include "safe/forms/password_box_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>

#include <algorithm>

#include "platform/qt/unselectable_text.h"
#include "safe/forms/password_box.h"

namespace brennik {

namespace {

class PasswordBoxAccessible final : public QAccessibleWidget, public UnselectableText {
  public:
    explicit PasswordBoxAccessible(PasswordBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.passwordEdit = true;
        state.editable = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        // The value would be the content of an ordinary edit; other kinds, such as name and
        // description, come from the base class.
        if (kind == QAccessible::Value) return bullets();
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The caller gets a void pointer, so it must already point at the text interface part of
        // this object, which need not begin where the object does.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, as bullets; nothing of it can be selected or copied.
    QString text(int start, int end) const override {
        // QString::mid takes a negative length as "up to the end". With 5 characters typed,
        // text(1, 3) gives 2 bullets, and text(3, 1) gives none instead of the last 2.
        return bullets().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return box()->length(); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    QRect characterRect(int offset) const override {
        QFontMetrics metrics(box()->font());
        // Measured with the mask, which is what the box shows, not with the bullet. At a width of
        // 7, offset 2 starts at 3 + 14 = 17.
        int width = metrics.horizontalAdvance(QChar(PasswordBox::kMask));
        QPoint corner = box()->mapToGlobal(QPoint(3 + offset * width, 0));
        return {corner, QSize(width, box()->height())};
    }

  private:
    PasswordBox* box() const { return static_cast<PasswordBox*>(widget()); }
    QString bullets() const { return QString(box()->length(), QChar(PasswordBox::kBullet)); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    // For any other object the nullptr lets Qt go on to its other factories.
    if (auto* box = qobject_cast<PasswordBox*>(object)) return new PasswordBoxAccessible(box);
    return nullptr;
}

}  // namespace

void installPasswordBoxAccessibility() {
    // The toolkit takes a factory once, however often it is handed over.
    QAccessible::installFactory(accessibleFor);
}

}  // namespace brennik
