/*
 * Builds the password dialog and leads the user through one or two prompts, ending in
 * lockRequested or unlockRequested. Keys pass through eventFilter, which swaps certain characters
 * before the box gets them, and Done or Enter goes to SubmitPassword. The shared state_.Password
 * tells the prompts apart: empty means the first entry is awaited, anything else is the first
 * entry waiting for its repeat. load must follow construction, since it sets the pick, empties
 * that password and sets Verify. Cancel, Escape and closing the window only emit cancelled and
 * leave the unloading to the owner.
 */
#include "safe/forms/password_form.h"

#include <string_view>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

#include "common/number_text.h"
#include "platform/basics/text.h"
#include "platform/processes/secrets.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_role.h"

namespace brennik {

Verify VerifyBox::value() const {
    switch (checkState()) {
        case Qt::Checked:
            return Verify::On;
        case Qt::PartiallyChecked:
            return Verify::Grayed;
        default:
            return Verify::Off;
    }
}

void VerifyBox::setValue(Verify value) {
    setCheckState(value == Verify::Off      ? Qt::Unchecked
                  : value == Verify::Grayed ? Qt::PartiallyChecked
                                            : Qt::Checked);
}

// A tristate QCheckBox would step through the grayed state on clicks; here On goes to Off, and
// both Off and Grayed go to On.
void VerifyBox::nextCheckState() { setValue(value() == Verify::On ? Verify::Off : Verify::On); }

// The enumerator's number is what gets stored and what verifyFromSetting casts back, so
// renumbering Verify would change the meaning of settings already saved.
std::string verifySettingText(Verify value) { return numberText(static_cast<int>(value)); }

Verify verifyFromSetting(const std::string& text) {
    long long stored = roundedNumber(lenientNumber(text));
    // The range is checked before the cast, so a stored 7 or -1 becomes On and not a value outside
    // the enum.
    return stored >= 0 && stored <= 2 ? static_cast<Verify>(stored) : Verify::On;
}

Verify verifyOnLoad(Pick pick, Settings& settings) {
    // A lock ignores the stored choice, because a mistyped password would leave a file that its
    // owner cannot unlock.
    if (pick == Pick::PlainFile) return Verify::On;
    return verifyFromSetting(settings.ReadSetting(kOptions, "VERIF"));
}

QChar translateTypedCharacter(QChar typed) {
    // The two strings are read in parallel and must stay equally long: '*' at index 0 becomes '0',
    // '.' at 13 becomes 'D' and the blank at 14 becomes 'E'. Typing "a b" therefore enters "aEb".
    static const char* const from = "*\"';:<>\\/|,=+. ";
    static const char* const to = "0123456789ABCDE";
    for (int i = 0; from[i]; ++i) {
        if (typed == QLatin1Char(from[i])) return QLatin1Char(to[i]);
    }
    return typed;
}

namespace {

constexpr const char* kEnterPrompt = "Enter Password ";
constexpr const char* kEnterAgainPrompt = "Enter Password";
constexpr const char* kVerifyPrompt = "Verify Password";
const QColor kDialogGrey(128, 128, 128);
const QColor kButtonGrey(192, 192, 192);

QFont boldSmall(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

void whiteText(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

}  // namespace

PasswordForm::PasswordForm(AppState& state, ProgramServices& services, const QWidget& mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      state_(state),
      services_(services),
      mainWindow_(mainWindow) {
    setObjectName("Form2");
    setWindowTitle("Password");
    setAccessibleWindowRole(this, QAccessible::Dialog);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDialogGrey);
    setPalette(palette);
    setAutoFillBackground(true);
    moveInTwips(this, 3015, 3390);
    setFixedSize(pixelsFromTwips(2730), pixelsFromTwips(1125));

    promptLabel_ = new QLabel(kEnterPrompt, this);
    promptLabel_->setObjectName("Label1");
    promptLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    whiteText(promptLabel_);
    placeInTwips(promptLabel_, 120, 255, 1455, 255);
    // Fitted to all the prompts at once, so askAgain can change the text without fitting the font
    // again.
    promptLabel_->setFont(fontFitting(boldSmall(promptLabel_->font()), promptTexts(),
                                      promptLabel_->contentsRect().width()));

    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("Cancel");
    QPalette light = cancelButton_->palette();
    light.setColor(QPalette::Button, kButtonGrey);
    cancelButton_->setPalette(light);
    placeInTwips(cancelButton_, 40, 675, 735, 375);
    doneButton_ = new QPushButton("Done", this);
    doneButton_->setObjectName("Command1");
    placeInTwips(doneButton_, 840, 675, 735, 375);
    verifyBox_ = new VerifyBox("Verify", this);
    verifyBox_->setObjectName("Check1");
    // Needed for Grayed, which a stored setting can ask for although clicks never lead to it.
    verifyBox_->setTristate(true);
    verifyBox_->setValue(Verify::On);
    whiteText(verifyBox_);
    placeInTwips(verifyBox_, 1680, 675, 735, 375);
    verifyBox_->setFont(
        fontFitting(verifyBox_->font(), {verifyBox_->text()}, checkBoxTextWidth(*verifyBox_)));

    connect(doneButton_, &QPushButton::clicked, this, &PasswordForm::SubmitPassword);
    connect(cancelButton_, &QPushButton::clicked, this, &PasswordForm::cancelled);
    // Made after the label and the buttons, because makePasswordBox ties the new box to them as
    // buddy and in the Tab order.
    passwordEdit_ = makePasswordBox("Password");
    verifyBox_->setAccessibleDescription("Asks for the password a second time, to be sure of it");
    // clicked comes from the user's clicks and not from setValue, so setting the box in load does
    // not write to the settings.
    connect(verifyBox_, &QCheckBox::clicked, this, &PasswordForm::verifyClicked);
}

void PasswordForm::load(Pick pick) {
    pick_ = pick;
    // What the password is for, which a screen reader says with the dialog and the box.
    const QString purpose = QString::fromStdString(
        (pick == Pick::PlainFile ? "Locks " : "Unlocks ") + state_.SelectedName);
    setAccessibleDescription(purpose);
    passwordEdit_->setAccessibleDescription(purpose);
    // Kept for the boxes that askAgain makes later; the first box was made before the purpose was
    // known.
    purpose_ = purpose;
    show();
    setStayOnTop(this, true);
    raise();
    activateWindow();
    // A password left from an earlier dialog would make SubmitPassword take the first entry for a
    // repeat.
    wipe(state_.Password);
    verifyBox_->setValue(verifyOnLoad(pick, services_.settings));
    // Verify stays On for a lock, as the user cannot click it; enableVerify lifts this at unload.
    if (pick == Pick::PlainFile) verifyBox_->setEnabled(false);
    passwordEdit_->setFocus();
}

void PasswordForm::closeEvent(QCloseEvent* event) {
    // The window does not close by itself: the owner hears cancelled and unloads the form, which
    // also wipes the typed password.
    event->ignore();
    emit cancelled();
}

void PasswordForm::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget, unlike a QDialog, has no Escape handling that would end the dialog.
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PasswordForm::enableVerify() { verifyBox_->setEnabled(true); }

std::string PasswordForm::mainCaption() const { return mainWindow_.windowTitle().toStdString(); }

bool PasswordForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the current box is watched; one that askAgain has replaced no longer gets its keys
    // translated.
    if (watched != passwordEdit_ || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() != 1) return false;
    QChar translated = translateTypedCharacter(key->text()[0]);
    if (translated == key->text()[0]) return false;
    // The typed character enters the box as its replacement.
    QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers() & ~Qt::ShiftModifier,
                       QString(translated));
    // The replacement passes through this filter again. It goes no further round, because none of
    // the characters '0' to 'E' is itself in the list of those to be replaced.
    QCoreApplication::sendEvent(passwordEdit_, &replaced);
    return true;
}

QStringList PasswordForm::promptTexts() {
    return {QString(kEnterPrompt), QString(kEnterAgainPrompt), QString(kVerifyPrompt)};
}

void PasswordForm::wipeTypedPassword() { passwordEdit_->wipe(); }

PasswordBox* PasswordForm::makePasswordBox(const char* accessibleName) {
    auto* box = new PasswordBox(this);
    box->setObjectName("Text1");
    placeInTwips(box, 1680, 225, 855, 285);
    box->installEventFilter(this);
    connect(box, &PasswordBox::returnPressed, this, &PasswordForm::SubmitPassword);
    box->setAccessibleName(accessibleName);
    box->setAccessibleDescription(purpose_);
    promptLabel_->setBuddy(box);
    // First in the Tab round, as the box of the first prompt is.
    QWidget::setTabOrder(box, cancelButton_);
    QWidget::setTabOrder(cancelButton_, doneButton_);
    if (verifyBox_) QWidget::setTabOrder(doneButton_, verifyBox_);
    return box;
}

void PasswordForm::askAgain(const char* label) {
    // The order below matters: the new box is shown and has been given the focus before the old
    // one is wiped, hidden and let go.
    promptLabel_->setText(label);
    // A screen reader says a prompt only with the box that takes the keyboard, and a box that
    // has it already is not said again: each prompt has a box of its own. The one before takes
    // the keyboard with it only once the new one has it.
    PasswordBox* before = passwordEdit_;
    // label is a plain char pointer; the string_view makes this compare the characters and not two
    // addresses.
    passwordEdit_ =
        makePasswordBox(label == std::string_view(kVerifyPrompt) ? kVerifyPrompt : "Password");
    passwordEdit_->show();
    takeTheKeyboard();
    before->wipe();
    before->hide();
    // deleteLater acts only once control is back in the event loop. Until then the form would have
    // two children named "Text1", so the old box leaves it now.
    before->setParent(nullptr);
    // It may be the sender of the Enter being handled.
    before->deleteLater();
}

void PasswordForm::takeTheKeyboard() {
    // After a message box the window system may give the keyboard to another window of ours.
    raise();
    activateWindow();
    passwordEdit_->setFocus();
}

void PasswordForm::SubmitPassword() {
    AppState& s = state_;
    std::string box = passwordEdit_->utf8Text();
    // Covers each way out of this method, the early returns included.
    WipedAtScopeEnd boxWiped(box);
    // Only an empty first entry is answered with this hint. At the repeat, with Verify On, an
    // empty box differs from Password and counts as a mismatch.
    if (box.empty() && s.Password.empty()) {
        services_.messages.show(
            "Enter a password of 8 or less\rletters and/or numbers and\rClick Done. You may "
            "also\rClick Cancel to Cancel",
            MessageInformation, mainCaption());
        takeTheKeyboard();
        return;
    }
    // With Verify On, "abc" followed by "abc" goes on to the request, while "abc" followed by
    // "abd" wipes Password, so that the next entry is a first one again.
    if (!s.Password.empty()) {
        if (verifyBox_->value() == Verify::On && s.Password != box) {
            services_.messages.show("Passwords do not Match!", MessageExclamation, mainCaption());
            wipe(s.Password);
            askAgain(kEnterAgainPrompt);
            return;
        }
    } else {
        // Stored before the repeat is asked for, as this is what marks the next call as the second
        // entry. With Verify Off the request follows at once.
        s.Password = box;
        if (verifyBox_->value() != Verify::Off) {
            askAgain(kVerifyPrompt);
            return;
        }
    }
    // The password goes with the request; the operation wipes the copies it leaves.
    if (pick_ == Pick::PlainFile) {
        emit lockRequested(s.Password);
    } else {
        emit unlockRequested(s.Password);
    }
}

void PasswordForm::verifyClicked() {
    // The click took the keyboard to the check box; this gives it back so that typing can go on.
    passwordEdit_->setFocus();
    // Reached only while the box is enabled, so the On that a lock forces does not replace the
    // user's stored choice.
    services_.settings.WriteSetting(kOptions, "VERIF", verifySettingText(verifyBox_->value()));
}

}  // namespace brennik
