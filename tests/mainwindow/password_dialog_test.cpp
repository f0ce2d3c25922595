/*
 * Takes the password dialog through locks and unlocks by sending real key presses and clicks to
 * it. A test calls open(), which picks a file or a safe-list entry with Enter, then types, and
 * reads the outcome from the recorded messages, the secrets handed to the archiver, and the
 * settings. Settings that a test depends on must be written before its first open(). The prompt's
 * text box is replaced between entries and the dialog can vanish on Enter, so the helpers look
 * both up again at each use.
 */
#include <QApplication>
#include <QKeyEvent>

#include "main_window_fixture.h"
#include "platform/qt/text_fit.h"
#include "safe/forms/password_form.h"
#include "support/case_name.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

class PasswordDialogTest : public MainWindowTest {
  protected:
    // Opens the dialog as a drop does: of the file report.doc for a lock, of the entry a.doc
    // (its record and safe file in place) for an unlock.
    PasswordForm& open(Pick pick) {
        // The first call alone prepares the files and starts the window. Later calls in a test
        // reuse them, and the picked kind may differ from call to call.
        if (!form) {
            testing::writeTextFile(system.onC("report.doc"), "plain");
            // The literal is split because a hex escape takes in all hex digits that follow:
            // without the break the d of doc would become part of the \xB7 escape.
            testing::writeTextFile(system.onC("a\xC2\xB7"
                                              "doc.SAFE"),
                                   "safe");
            settings.WriteSetting("FILES", "1", "C:\\a.doc,a.doc");
            start();
        }
        if (pick == Pick::PlainFile) {
            auto* files = child<FileBox>(*form, "File1");
            files->setCurrentRow(files->rowOf("report.doc"));
            pressEnter("File1");
        } else {
            // Row 0 is the list's heading, so the one stored entry is at row 1.
            child<PressListBox>(*form, "List1")->setCurrentRow(1);
            pressEnter("List1");
        }
        // The pick must have been accepted here, as there is no check for a missing dialog before
        // the dereference.
        return *password().window();
    }
    // Null once the dialog has closed, so tests call this again after a step that may close it
    // instead of keeping the reference from open().
    PasswordForm* dialog() { return password().window(); }
    void type(const QString& text) {
        for (QChar c : text) {
            // The key code is 0 and the character travels as the event's text. This takes the path
            // of typed input, which is translated, unlike insert().
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(child<PasswordBox>(*dialog(), "Text1"), &press);
        }
    }
    void enter() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(child<PasswordBox>(*dialog(), "Text1"), &press);
    }
    // The lock and unlock leave their trace: the password handed to the archiver (there is no
    // archiver here, so a lock reports it missing) or the message about a missing record.
    std::string lastArchiverPassword() {
        // An empty result stands for no archiver call, so a test expecting a password fails on the
        // comparison instead of reading the back of an empty list.
        return processes.secrets.empty() ? "" : processes.secrets.back();
    }
};

TEST_F(PasswordDialogTest, LockAsksTwiceWithVerifyCheckedAndDisabled) {
    PasswordForm& d = open(Pick::PlainFile);
    EXPECT_EQ(child<VerifyBox>(d, "Check1")->value(), Verify::On);
    EXPECT_FALSE(child<VerifyBox>(d, "Check1")->isEnabled());
    // The prompt at loading ends in a space. The one after a mismatch, checked further down, does
    // not, so the two tell a fresh dialog from a repeated question.
    EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Enter Password ");
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    type("Secret");
    enter();
    EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Verify Password");
    EXPECT_EQ(child<PasswordBox>(d, "Text1")->length(), 0);
    // Differs from the first entry in case alone, which must count as a mismatch.
    type("secret");
    enter();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Passwords do not Match!");
    EXPECT_EQ(messages.shown[0].style, MessageExclamation);
    EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Enter Password");
    // A mismatch drops the first entry too, so both have to be typed again.
    EXPECT_EQ(state.Password, "");
    type("Secret");
    enter();
    type("Secret");
    enter();
    EXPECT_EQ(dialog(), nullptr) << "the lock closes the dialog";
    // The archiver gets the typed password with a k appended: Secret becomes Secretk.
    EXPECT_EQ(lastArchiverPassword(), "Secretk");
}

// A screen reader says a prompt with the box that takes the keyboard, and says nothing of a box
// that keeps it: each prompt has a new box, named after it, with the keyboard and the label.
TEST_F(PasswordDialogTest, EachPromptHasABoxOfItsOwnNamedAfterIt) {
    PasswordForm& d = open(Pick::PlainFile);
    const auto* first = child<PasswordBox>(d, "Text1");
    EXPECT_EQ(first->accessibleName(), "Password");
    type("Secret");
    enter();
    const auto* verify = child<PasswordBox>(d, "Text1");
    EXPECT_NE(verify, first);
    EXPECT_EQ(verify->accessibleName(), "Verify Password");
    EXPECT_EQ(d.focusWidget(), verify);
    EXPECT_EQ(child<QLabel>(d, "Label1")->buddy(), verify);
    type("secret");
    enter();
    const auto* again = child<PasswordBox>(d, "Text1");
    EXPECT_NE(again, verify);
    EXPECT_EQ(again->accessibleName(), "Password") << "after a mismatch, the first prompt again";
    // The replaced boxes must no longer be children of the dialog, or a lookup by name could find
    // an old one.
    EXPECT_EQ(d.findChildren<PasswordBox*>().size(), 1);
}

TEST_F(PasswordDialogTest, EmptyEntriesAskForAPasswordOrMismatch) {
    PasswordForm& d = open(Pick::PlainFile);
    // Enter on an empty first entry explains what is wanted and stays at the first prompt, whose
    // trailing space is still there.
    enter();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Enter a password of 8 or less\rletters and/or numbers and\rClick Done. You may "
              "also\rClick Cancel to Cancel");
    EXPECT_EQ(messages.shown[0].style, MessageInformation);
    EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Enter Password ");
    type("abc");
    child<QPushButton>(d, "Command1")->click();
    // The first click takes abc and moves on to the second entry. This one submits an empty box,
    // which is compared like other text and reported as a mismatch.
    child<QPushButton>(d, "Command1")->click();
    EXPECT_EQ(messages.shown.back().text, "Passwords do not Match!");
}

TEST_F(PasswordDialogTest, TypedCharactersAreTranslatedPastedOnesAreNot) {
    PasswordForm& d = open(Pick::PlainFile);
    // The eight characters map one for one: space to E, comma to A, full stop to D, quote to 1,
    // asterisk to 0, bar to 9, plus to C, equals to B. They also fill the box to its limit.
    type(" ,.\"*|+=");
    EXPECT_EQ(child<PasswordBox>(d, "Text1")->utf8Text(), "EAD109CB");
    type("x");
    EXPECT_EQ(child<PasswordBox>(d, "Text1")->utf8Text(), "EAD109CB")
        << "a ninth character is not taken";
    EXPECT_EQ(child<PasswordBox>(d, "Text1")->displayText(), "????????");
    child<PasswordBox>(d, "Text1")->wipe();
    // insert() stands for a paste. The space stays a space here, the newline is dropped, and the
    // two-byte letter is kept.
    child<PasswordBox>(d, "Text1")->insert("a b\n\xC3\xA9");
    EXPECT_EQ(child<PasswordBox>(d, "Text1")->utf8Text(), "a b\xC3\xA9")
        << "pasted as it stands, but for a control character";
    EXPECT_EQ(translateTypedCharacter(QLatin1Char('\\')), QLatin1Char('7'));
    EXPECT_EQ(translateTypedCharacter(QLatin1Char('q')), QLatin1Char('q'));
}

struct VerifyCase {
    const char* name;
    const char* stored;  // nullptr: no VERIF at all
    Verify value;
    // Whether a second entry is requested. Grayed asks as On does, but differs in what a mismatch
    // leads to.
    bool asksTwice;
};

class VerifyLoadTest : public PasswordDialogTest,
                       public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyLoadTest, UnlockDialogTakesTheStoredVerify) {
    // Must come before open(), which starts the window and loads the dialog with the stored value.
    if (GetParam().stored) settings.WriteSetting("OPTIONS", "VERIF", GetParam().stored);
    PasswordForm& d = open(Pick::SafeListEntry);
    EXPECT_EQ(child<VerifyBox>(d, "Check1")->value(), GetParam().value);
    EXPECT_TRUE(child<VerifyBox>(d, "Check1")->isEnabled());
    type("first");
    enter();
    if (GetParam().asksTwice) {
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Verify Password");
        // Differs from the first entry on purpose: On must refuse it, while Grayed goes ahead with
        // the first one.
        type("other");
        enter();
    }
    // On ends in the mismatch message, so the checks below, which are for an unlock that went
    // through, do not apply.
    if (GetParam().value == Verify::On) {
        EXPECT_EQ(messages.shown.back().text, "Passwords do not Match!");
        return;
    }
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(lastArchiverPassword(), "firstk");
    EXPECT_EQ(state.Password, "") << "no copy outlives the unlock";
}

INSTANTIATE_TEST_SUITE_P(Stored, VerifyLoadTest,
                         ::testing::Values(VerifyCase{"NoVerif", nullptr, Verify::Off, false},
                                           VerifyCase{"Off", " 0", Verify::Off, false},
                                           VerifyCase{"On", " 1", Verify::On, true},
                                           VerifyCase{"Grayed", " 2", Verify::Grayed, true},
                                           VerifyCase{"OutOfRangeIsOn", " 7", Verify::On, true},
                                           VerifyCase{"NoNumberIsOff", "abc", Verify::Off, false}),
                         testing::CaseName());

TEST_F(PasswordDialogTest, VerifyClickIsStoredAtOnce) {
    PasswordForm& d = open(Pick::SafeListEntry);
    child<VerifyBox>(d, "Check1")->click();
    EXPECT_EQ(child<VerifyBox>(d, "Check1")->value(), Verify::On);
    // Read while the dialog is still open and before a password is entered, so the click itself
    // must have written the value.
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "1");
    child<VerifyBox>(d, "Check1")->click();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "0");
}

TEST_F(PasswordDialogTest, ClearingVerifyWhileTheSecondEntryIsAwaitedUsesTheFirst) {
    settings.WriteSetting("OPTIONS", "VERIF", " 1");
    PasswordForm& d = open(Pick::SafeListEntry);
    type("first");
    enter();
    // Turns On into Off between the two entries. The second entry is then not compared, and the
    // archiver gets the first one although whatever differs from it.
    child<VerifyBox>(d, "Check1")->click();
    type("whatever");
    enter();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(lastArchiverPassword(), "firstk");
}

TEST_F(PasswordDialogTest, CancelThenANewDropStartsEmpty) {
    PasswordForm& d = open(Pick::PlainFile);
    type("first");
    enter();
    child<QPushButton>(d, "Cancel")->click();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(state.Password, "first") << "Cancel keeps the password until the next load";
    QApplication::processEvents();
    // The main window is still running, so this loads a new dialog in the same session, and the
    // loading must clear the password that Cancel left behind.
    PasswordForm& again = open(Pick::PlainFile);
    EXPECT_EQ(state.Password, "");
    EXPECT_EQ(child<QLabel>(again, "Label1")->text(), "Enter Password ");
    EXPECT_EQ(child<PasswordBox>(again, "Text1")->length(), 0);
}

TEST_F(PasswordDialogTest, QuitStoresTheOpenDialogsVerify) {
    PasswordForm& d = open(Pick::SafeListEntry);
    // Two clicks go from Off to On and back to Off, which leaves a stored 0 where there was no
    // VERIF before. Closing the main window must keep that value and take the dialog with it.
    child<VerifyBox>(d, "Check1")->click();
    child<VerifyBox>(d, "Check1")->click();
    form->show();
    form->close();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "0");
    EXPECT_EQ(dialog(), nullptr);
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(PasswordDialogTest, ClosingItThroughTheWindowManagerOrEscapeIsCancel) {
    open(Pick::SafeListEntry);
    // The first half closes the dialog as a window manager would, the second with Escape. Neither
    // may show a message, and the first must not block a later pick.
    dialog()->close();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(messages.shown.empty());
    PasswordForm& d = open(Pick::SafeListEntry);
    EXPECT_NE(dialog(), nullptr) << "a later drop opens it again";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(child<PasswordBox>(d, "Text1"), &escape);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// The design's place and size hold every text the dialog shows, whatever the desktop's fonts.
TEST_F(PasswordDialogTest, TextsFitTheirControlsAndCancelIsTheDesignsGrey) {
    PasswordForm& d = open(Pick::PlainFile);
    QLabel* prompt = child<QLabel>(d, "Label1");
    // Goes through all the texts that the dialog class reports, not just the one on display,
    // because a longer prompt could be cut off later.
    for (const QString& text : PasswordForm::promptTexts()) {
        EXPECT_LE(QFontMetrics(prompt->font()).horizontalAdvance(text),
                  prompt->contentsRect().width())
            << text.toStdString();
    }
    VerifyBox* verify = child<VerifyBox>(d, "Check1");
    EXPECT_LE(QFontMetrics(verify->font()).horizontalAdvance(verify->text()),
              checkBoxTextWidth(*verify));
    EXPECT_EQ(child<QPushButton>(d, "Cancel")->palette().color(QPalette::Button),
              QColor(192, 192, 192));
}

}  // namespace
}  // namespace brennik
