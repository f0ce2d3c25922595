// The password box by keyboard and as the accessibility bus sees it.
#include "safe/forms/password_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace brennik {
namespace {

// sendEvent delivers the press before it returns, so a test can check the box on the next line
// without running an event loop.
void press(QWidget& box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&box, &event);
}

// Goes out with key 0 and the character only in the event's text, so the box has to take typing
// from the text and not from the key.
void type(QWidget& box, const QString& text) {
    for (QChar c : text) press(box, 0, Qt::NoModifier, QString(c));
}

TEST(PasswordBoxTest, EditsAsALineEditDoes) {
    PasswordBox box;
    type(box, "abcd");
    press(box, Qt::Key_Left);
    press(box, Qt::Key_Backspace);
    EXPECT_EQ(box.utf8Text(), "abd");
    press(box, Qt::Key_Home);
    press(box, Qt::Key_Delete);
    type(box, "x");
    EXPECT_EQ(box.utf8Text(), "xbd");
    press(box, Qt::Key_End);
    // These two bytes are the UTF-8 form of one character, which QString decodes to one QChar and
    // so one press. The box then holds five bytes but four characters, and displayText has four
    // marks.
    type(box, "\xC3\xA9");
    EXPECT_EQ(box.utf8Text(), "xbd\xC3\xA9");
    EXPECT_EQ(box.displayText(), "????");
    // Ctrl+A, then what is typed replaces it all; Backspace after Ctrl+A empties it.
    press(box, Qt::Key_A, Qt::ControlModifier, "\x01");
    type(box, "n");
    EXPECT_EQ(box.utf8Text(), "n");
    press(box, Qt::Key_A, Qt::ControlModifier, "\x01");
    press(box, Qt::Key_Backspace);
    EXPECT_EQ(box.length(), 0);
    // Eight characters fit; the 9 is dropped and what stood before it stays.
    type(box, "123456789");
    EXPECT_EQ(box.utf8Text(), "12345678");
    box.wipe();
    EXPECT_EQ(box.utf8Text(), "");
}

TEST(PasswordBoxTest, NothingIsCopiedOutAndPastingTakesTheText) {
    PasswordBox box;
    type(box, "secret");
    QApplication::clipboard()->setText("before");
    // A real keyboard sends a control character as the text of a Ctrl key. These presses carry one
    // too, and it must not replace the selection.
    press(box, Qt::Key_A, Qt::ControlModifier, "\x01");
    press(box, Qt::Key_C, Qt::ControlModifier, "\x03");
    press(box, Qt::Key_X, Qt::ControlModifier, "\x18");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(box.utf8Text(), "secret");
    QApplication::clipboard()->setText("pa\tste");
    // End drops the selection left by Ctrl+A, or the paste would replace "secret". Six characters
    // leave room for two, so of "paste", with its tab taken out, only "pa" goes in.
    press(box, Qt::Key_End);
    press(box, Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(box.utf8Text(), "secretpa") << "as far as there is room, no control character";
}

// A screen reader finds a password field whose text is bullets, never a typed character (what
// its events carry, the accessibility test hears on a real bus).
TEST(PasswordBoxTest, TheAccessibleInterfaceIsAPasswordFieldOfBullets) {
    PasswordBox box;
    box.setAccessibleName("Password");
    type(box, "k9");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().passwordEdit);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Password");
    const QString bullets(2, QChar(PasswordBox::kBullet));
    EXPECT_EQ(accessible->text(QAccessible::Value), bullets);
    ASSERT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->textInterface()->text(0, 2), bullets);
    EXPECT_EQ(accessible->textInterface()->characterCount(), 2);
    int start = 0;
    int end = 0;
    EXPECT_EQ(accessible->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
              bullets);
}

}  // namespace
}  // namespace brennik
