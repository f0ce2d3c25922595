/*
 * Holds, edits and paints a short password. Typed keys, pasted text and input method text all go
 * through insert, and edits end in insertCharacter, removeAt or removeAll, which also tell the
 * accessibility bus. These share one state: cursor_ stays from 0 to length_, length_ never exceeds
 * kLongest, and the slots from length_ up are zero. Painting and measuring use mask characters
 * alone, so the real ones leave the box only through utf8Text.
 */
#include "safe/forms/password_box.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>

#include "platform/basics/text.h"
#include "safe/forms/password_box_accessible.h"

namespace brennik {

namespace {

constexpr int kMargin = 3;

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

PasswordBox::PasswordBox(QWidget* parent) : QWidget(parent) {
    installPasswordBoxAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events.
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
}

PasswordBox::~PasswordBox() {
    // Writing through volatile keeps the compiler from dropping stores to memory that is about to
    // end its life.
    volatile char32_t* kept = characters_.data();
    for (std::size_t i = 0; i < characters_.size(); ++i) kept[i] = 0;
}

std::string PasswordBox::utf8Text() const {
    std::string bytes;
    // A character takes at most 4 bytes in UTF-8, so a full box needs at most 32; reserving them
    // up front keeps the string from growing and leaving partial copies behind.
    bytes.reserve(static_cast<std::size_t>(length_) * 4);
    for (int i = 0; i < length_; ++i) appendUtf8(bytes, characters_[static_cast<std::size_t>(i)]);
    return bytes;
}

QString PasswordBox::displayText() const { return QString(length_, QChar(kMask)); }

void PasswordBox::insert(const QString& text) {
    if (allSelected_) removeAll();
    // What does not fit is dropped: with 6 characters in the box, pasting "abcd" adds only "ab".
    for (qsizetype i = 0; i < text.size() && length_ < kLongest; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair becomes one character and takes one of the eight places.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!isControl(c)) insertCharacter(c);
    }
    update();
}

void PasswordBox::wipe() {
    removeAll();
    volatile char32_t* kept = characters_.data();
    for (std::size_t i = 0; i < characters_.size(); ++i) kept[i] = 0;
    update();
}

QSize PasswordBox::sizeHint() const {
    QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QChar(kMask)) * kLongest + 2 * kMargin,
            metrics.height() + 2 * kMargin};
}

// The caller makes sure there is room, as insert does in its loop, because the shift writes one
// slot past the current end. With "abc" and the cursor at 1, b and c move to 2 and 3, the new
// character takes 1, and the cursor ends at 2.
void PasswordBox::insertCharacter(char32_t c) {
    auto at = characters_.begin() + cursor_;
    std::move_backward(at, characters_.begin() + length_, characters_.begin() + length_ + 1);
    *at = c;
    ++length_;
    ++cursor_;
    announceInserted(cursor_ - 1);
}

// The position must be below length_. The tail slides down and the slot it leaves is zeroed, or a
// copy of the last character would stay there. The cursor follows only when it stood behind the
// removed character: Backspace moves it back, Delete leaves it.
void PasswordBox::removeAt(int position) {
    auto at = characters_.begin() + position;
    std::move(at + 1, characters_.begin() + length_, at);
    --length_;
    characters_[static_cast<std::size_t>(length_)] = 0;
    if (cursor_ > position) --cursor_;
    announceRemoved(position, 1);
}

void PasswordBox::removeAll() {
    // Kept before the reset, as the announcement needs the old count.
    int removed = length_;
    std::fill(characters_.begin(), characters_.end(), 0);
    length_ = 0;
    cursor_ = 0;
    allSelected_ = false;
    if (removed > 0) announceRemoved(0, removed);
}

// Callers may pass a place outside the text, such as -1 for Left at the start; the clamp brings it
// back in range. A move also ends the selection.
void PasswordBox::moveCursor(int position) {
    allSelected_ = false;
    cursor_ = std::clamp(position, 0, length_);
    QAccessibleTextCursorEvent moved(this, cursor_);
    QAccessible::updateAccessibility(&moved);
    update();
}

void PasswordBox::announceInserted(int position) {
    QAccessibleTextInsertEvent inserted(this, position, QString(QChar(kBullet)));
    QAccessible::updateAccessibility(&inserted);
}

void PasswordBox::announceRemoved(int position, int count) {
    QAccessibleTextRemoveEvent removed(this, position, QString(count, QChar(kBullet)));
    QAccessible::updateAccessibility(&removed);
}

void PasswordBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit returnPressed();
            return;
        case Qt::Key_Backspace:
            if (allSelected_) {
                removeAll();
            } else if (cursor_ > 0) {
                removeAt(cursor_ - 1);
            }
            update();
            return;
        case Qt::Key_Delete:
            if (allSelected_) {
                removeAll();
            } else if (cursor_ < length_) {
                removeAt(cursor_);
            }
            update();
            return;
        case Qt::Key_Left:
            moveCursor(cursor_ - 1);
            return;
        case Qt::Key_Right:
            moveCursor(cursor_ + 1);
            return;
        case Qt::Key_Home:
            moveCursor(0);
            return;
        case Qt::Key_End:
            moveCursor(length_);
            return;
        default:
            break;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        allSelected_ = length_ > 0;
        update();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insert(QGuiApplication::clipboard()->text());
        return;
    }
    // Nothing of a password is copied out.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) return;
    const QString text = event->text();
    bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return isControl(c.unicode());
    });
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insert(text);
        return;
    }
    // Left to the parent, so that keys like Escape can still have their effect in the dialog.
    event->ignore();
}

void PasswordBox::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is taken; text still being composed is neither kept nor shown.
    insert(event->commitString());
    event->accept();
}

QVariant PasswordBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        case Qt::ImSurroundingText:
        case Qt::ImCurrentSelection:
        case Qt::ImTextBeforeCursor:
        case Qt::ImTextAfterCursor:
            return QString();
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            return cursor_;
        case Qt::ImCursorRectangle: {
            QFontMetrics metrics(font());
            int x = kMargin + metrics.horizontalAdvance(displayText().left(cursor_));
            return QRect(x, kMargin, 1, height() - 2 * kMargin);
        }
        default:
            return QWidget::inputMethodQuery(query);
    }
}

void PasswordBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

    QRect area = rect().adjusted(kMargin, 0, -kMargin, 0);
    QFontMetrics metrics(font());
    const QString shown = displayText();
    // With an area 50 pixels wide and the caret at 60, the scroll below is 11, which puts the
    // caret at 49, the last column inside.
    int caret = metrics.horizontalAdvance(shown.left(cursor_));
    // Scrolled so that the caret stays in sight.
    int scroll = std::max(0, caret - area.width() + 1);
    painter.setClipRect(area);
    QRect textArea = area.translated(-scroll, 0);
    if (allSelected_ && hasFocus()) {
        QRect selected(textArea.left(), (height() - metrics.height()) / 2,
                       metrics.horizontalAdvance(shown), metrics.height());
        painter.fillRect(selected, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(palette().color(QPalette::Text));
    }
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus() && !allSelected_) {
        int x = textArea.left() + caret;
        int top = (height() - metrics.height()) / 2;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawLine(x, top, x, top + metrics.height() - 1);
    }
}

void PasswordBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QFontMetrics metrics(font());
    int width = std::max(1, metrics.horizontalAdvance(QChar(kMask)));
    // Half a width is added so that a click goes to the nearest gap: at 8 pixels a character, x =
    // 14 gives (14 - 3 + 4) / 8 = 1 and x = 16 gives 2.
    moveCursor((static_cast<int>(event->position().x()) - kMargin + width / 2) / width);
}

void PasswordBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PasswordBox::focusOutEvent(QFocusEvent* event) {
    // Otherwise the first character typed after coming back would replace the whole text.
    allSelected_ = false;
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace brennik
