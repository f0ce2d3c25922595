#pragma once

#include <QWidget>

#include <array>
#include <string>

namespace brennik {

// A one-line box for a password that keeps what is typed to itself: it shows a mask character
// for each, holds them in a buffer of fixed size that it overwrites when they go, keeps no undo
// history, lets nothing be copied out, and tells the accessibility bus only a bullet for each
// (its accessible interface is password_box_accessible). Typing, Backspace, Delete, the arrows,
// Home, End, Ctrl+A and pasting work as in any line edit; Return and Enter are returnPressed.
class PasswordBox : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLongest = 8;
    // What the box shows for each character; the accessibility bus hears a bullet.
    static constexpr char16_t kMask = u'?';
    static constexpr char16_t kBullet = u'\u2022';

    explicit PasswordBox(QWidget* parent = nullptr);
    ~PasswordBox() override;
    PasswordBox(const PasswordBox&) = delete;
    PasswordBox& operator=(const PasswordBox&) = delete;

    // The typed characters as UTF-8, written straight into a buffer of their full size.
    std::string utf8Text() const;
    int length() const { return length_; }
    int cursorPosition() const { return cursor_; }
    // What the box shows, one mask character for each typed one.
    QString displayText() const;
    // Inserts text at the cursor (over everything, when all is selected), as far as there is
    // room; control characters are left out.
    void insert(const QString& text);
    // Empties the box, overwriting what was typed.
    void wipe();

    QSize sizeHint() const override;

  signals:
    void returnPressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void insertCharacter(char32_t c);
    void removeAt(int position);
    void removeAll();
    void moveCursor(int position);
    // Tells the accessibility bus what changed, in bullets.
    void announceInserted(int position);
    void announceRemoved(int position, int count);

    std::array<char32_t, kLongest> characters_{};
    int length_ = 0;
    int cursor_ = 0;
    bool allSelected_ = false;
};

}  // namespace brennik
