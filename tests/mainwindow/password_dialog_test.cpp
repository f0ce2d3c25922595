#include <QApplication>
#include <QKeyEvent>

#include "main_window_fixture.h"
#include "safe/forms/form2.h"

namespace brennik {
namespace {

using testing::MainWindowTest;

class PasswordDialogTest : public MainWindowTest {
  protected:
    Form2& open(const std::string& mark) {
        if (!form) start();
        form->OperationMark = mark;
        form->passwordDialog().load();
        return *form->passwordDialog().window();
    }
    Form2* dialog() { return form->passwordDialog().window(); }
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(dialog()->Text1, &press);
        }
    }
    void enter() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog()->Text1, &press);
    }
    // The lock and unlock leave their trace: the archiver's command line (there is no archiver
    // here, so a lock reports it missing) or the message about a missing record.
    std::string lastArchiverPassword() {
        if (processes.lines.empty()) return "";
        std::string line = processes.lines.back();
        auto start = line.find("-PASSWORD=") + 10;
        return line.substr(start, line.find(' ', start) - start);
    }
};

TEST_F(PasswordDialogTest, LockAsksTwiceWithVerifyCheckedAndDisabled) {
    Form2& d = open("ZIP");
    EXPECT_EQ(d.Check1->value(), 1);
    EXPECT_FALSE(d.Check1->isEnabled());
    EXPECT_EQ(d.Label1->text(), "Enter Password ");
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    type("Secret");
    enter();
    EXPECT_EQ(d.Label1->text(), "Verify Password");
    EXPECT_TRUE(d.Text1->text().isEmpty());
    type("secret");
    enter();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Passwords do not Match!");
    EXPECT_EQ(messages.shown[0].style, MessageExclamation);
    EXPECT_EQ(d.Label1->text(), "Enter Password");
    EXPECT_EQ(state.Password, "");
    type("Secret");
    enter();
    type("Secret");
    enter();
    EXPECT_EQ(dialog(), nullptr) << "the lock closes the dialog";
    EXPECT_EQ(lastArchiverPassword(), "Secretk");
}

TEST_F(PasswordDialogTest, EmptyEntriesAskForAPasswordOrMismatch) {
    Form2& d = open("ZIP");
    enter();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Enter a password of 8 or less\rletters and/or numbers and\rClick Done. You may "
              "also\rClick Cancel to Cancel");
    EXPECT_EQ(messages.shown[0].style, MessageInformation);
    EXPECT_EQ(d.Label1->text(), "Enter Password ");
    type("abc");
    d.Command1->click();
    d.Command1->click();
    EXPECT_EQ(messages.shown.back().text, "Passwords do not Match!");
}

TEST_F(PasswordDialogTest, TypedCharactersAreTranslatedPastedOnesAreNot) {
    Form2& d = open("ZIP");
    type(" ,.\"*|+=");
    EXPECT_EQ(d.Text1->text(), "EAD109CB");
    type("x");
    EXPECT_EQ(d.Text1->text().size(), 8) << "a ninth character is not taken";
    EXPECT_EQ(d.Text1->echoMode(), QLineEdit::Password);
    EXPECT_NE(d.Text1->styleSheet().indexOf("lineedit-password-character: 63"), -1);
    d.Text1->clear();
    d.Text1->insert("a b");
    EXPECT_EQ(d.Text1->text(), "a b");
    EXPECT_EQ(TranslateTypedCharacter(QLatin1Char('\\')), QLatin1Char('7'));
    EXPECT_EQ(TranslateTypedCharacter(QLatin1Char('q')), QLatin1Char('q'));
}

struct VerifyCase {
    const char* stored;  // nullptr: no VERIF at all
    int value;
    bool asksTwice;
};

class VerifyLoadTest : public PasswordDialogTest,
                       public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyLoadTest, UnlockDialogTakesTheStoredVerify) {
    if (GetParam().stored) settings.WriteSetting("OPTIONS", "VERIF", GetParam().stored);
    Form2& d = open("");
    EXPECT_EQ(d.Check1->value(), GetParam().value);
    EXPECT_TRUE(d.Check1->isEnabled());
    type("first");
    enter();
    if (GetParam().asksTwice) {
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(d.Label1->text(), "Verify Password");
        type("other");
        enter();
    }
    if (GetParam().value == 1) {
        EXPECT_EQ(messages.shown.back().text, "Passwords do not Match!");
        return;
    }
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(state.Password, "first");
    EXPECT_NE(messages.shown.back().text.find("no usable record"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stored, VerifyLoadTest,
                         ::testing::Values(VerifyCase{nullptr, 0, false},
                                           VerifyCase{" 0", 0, false}, VerifyCase{" 1", 1, true},
                                           VerifyCase{" 2", 2, true}, VerifyCase{" 7", 1, true},
                                           VerifyCase{"abc", 0, false}));

TEST_F(PasswordDialogTest, VerifyClickIsStoredAtOnce) {
    Form2& d = open("");
    d.Check1->click();
    EXPECT_EQ(d.Check1->value(), 1);
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "1");
    d.Check1->click();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "0");
}

TEST_F(PasswordDialogTest, ClearingVerifyWhileTheSecondEntryIsAwaitedUsesTheFirst) {
    settings.WriteSetting("OPTIONS", "VERIF", " 1");
    Form2& d = open("");
    type("first");
    enter();
    d.Check1->click();
    type("whatever");
    enter();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(state.Password, "first");
}

TEST_F(PasswordDialogTest, CancelThenANewDropStartsEmpty) {
    Form2& d = open("ZIP");
    type("first");
    enter();
    d.Cancel->click();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(state.Password, "first") << "Cancel keeps the password until the next load";
    QApplication::processEvents();
    Form2& again = open("ZIP");
    EXPECT_EQ(state.Password, "");
    EXPECT_EQ(again.Label1->text(), "Enter Password ");
    EXPECT_TRUE(again.Text1->text().isEmpty());
}

TEST_F(PasswordDialogTest, QuitStoresTheOpenDialogsVerify) {
    Form2& d = open("");
    d.Check1->click();
    d.Check1->click();
    form->show();
    form->close();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "0");
    EXPECT_EQ(dialog(), nullptr);
}

}  // namespace
}  // namespace brennik
