/*
 * Asks for a password once or twice and then starts the lock or the unlock. Keys typed into Text1
 * pass through eventFilter, which swaps certain characters, and Done or Enter leads to
 * SubmitPassword. The dialog has no step counter: an empty Password in the shared state means that
 * the first entry is awaited, a filled one the second. For that reason load has to run before each
 * use, as it empties Password and sets the Verify box.
 */
#include "safe/forms/form2.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "common/number_text.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"

namespace brennik {

int VerifyBox::value() const {
    switch (checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void VerifyBox::setValue(int value) {
    setCheckState(value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

// Replaces Qt's three-state cycle, so that a click never leads to grayed: a checked box clears,
// and a clear or grayed one becomes checked.
void VerifyBox::nextCheckState() { setCheckState(value() == 1 ? Qt::Unchecked : Qt::Checked); }

int VerifyValueOnLoad(const std::string& operationMark, Settings& settings) {
    if (operationMark == "ZIP") return 1;
    long long stored = RoundedNumber(LenientNumber(settings.ReadSetting(kOptions, "VERIF")));
    return stored >= 0 && stored <= 2 ? static_cast<int>(stored) : 1;
}

// Looks the character up in the first string and gives the one at the same place in the second:
// ':' stands at index 4 and becomes '4', '.' at 13 becomes 'D'. The loop runs to the end of the
// first string, so the second must be at least as long.
QChar TranslateTypedCharacter(QChar typed) {
    static const char* const from = "*\"';:<>\\/|,=+. ";
    static const char* const to = "0123456789ABCDE";
    for (int i = 0; from[i]; ++i) {
        if (typed == QLatin1Char(from[i])) return QLatin1Char(to[i]);
    }
    return typed;
}

namespace {

const QColor kDialogGrey(128, 128, 128);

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

// The form has no Qt parent, so its creator decides when it is deleted; the widgets made here are
// its children and go with it. The context is kept by reference and must outlive the form.
Form2::Form2(Form2Context& context)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), context_(context) {
    setObjectName("Form2");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDialogGrey);
    setPalette(palette);
    setAutoFillBackground(true);
    moveInTwips(this, 3015, 3390);
    setFixedSize(pixelsFromTwips(2730), pixelsFromTwips(1125));

    Label1 = new QLabel("Enter Password ", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(boldSmall(Label1->font()));
    whiteText(Label1);
    placeInTwips(Label1, 120, 255, 1455, 255);

    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setStyleSheet(
        "QLineEdit { lineedit-password-character: 63; color: black; "
        "background: white; }");
    Text1->setMaxLength(8);
    placeInTwips(Text1, 1680, 225, 855, 285);
    Text1->installEventFilter(this);

    Cancel = new QPushButton("Cancel", this);
    Cancel->setObjectName("Cancel");
    placeInTwips(Cancel, 40, 675, 735, 375);
    Command1 = new QPushButton("Done", this);
    Command1->setObjectName("Command1");
    placeInTwips(Command1, 840, 675, 735, 375);
    Check1 = new VerifyBox("Verify", this);
    Check1->setObjectName("Check1");
    Check1->setTristate(true);
    Check1->setValue(1);
    whiteText(Check1);
    placeInTwips(Check1, 1680, 675, 735, 375);

    connect(Command1, &QPushButton::clicked, this, &Form2::SubmitPassword);
    connect(Text1, &QLineEdit::returnPressed, this, &Form2::SubmitPassword);
    connect(Cancel, &QPushButton::clicked, this, &Form2::cancelled);
    connect(Check1, &QCheckBox::clicked, this, &Form2::verifyClicked);
}

void Form2::load() {
    show();
    setStayOnTop(this, true);
    raise();
    activateWindow();
    context_.state.Password.clear();
    const std::string& mark = context_.operationMark();
    // Setting the value in code does not emit clicked, so loading never writes VERIF back.
    Check1->setValue(VerifyValueOnLoad(mark, context_.settings));
    if (mark == "ZIP") Check1->setEnabled(false);
    Text1->setFocus();
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Text1 || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that give no single character, such as the arrows, go on to the box unchanged.
    if (key->text().size() != 1) return false;
    QChar translated = TranslateTypedCharacter(key->text()[0]);
    if (translated == key->text()[0]) return false;
    // The typed character enters the box as its replacement.
    QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers() & ~Qt::ShiftModifier,
                       QString(translated));
    // The sent event comes through this filter again; it passes because no replacement is itself a
    // character to be replaced.
    QCoreApplication::sendEvent(Text1, &replaced);
    return true;
}

void Form2::askAgain(const char* label) {
    Text1->clear();
    Label1->setText(label);
    Text1->setFocus();
}

void Form2::SubmitPassword() {
    AppState& s = context_.state;
    const std::string box = Text1->text().toStdString();
    if (box.empty() && s.Password.empty()) {
        context_.messages.show(
            "Enter a password of 8 or less\rletters and/or numbers and\rClick Done. You may "
            "also\rClick Cancel to Cancel",
            MessageInformation, context_.mainCaption());
        return;
    }
    // A filled Password makes this the second entry. With Verify checked, a mismatch empties
    // Password, so that the next entry counts as a first one again; an empty box is caught here as
    // well, since the test above lets it through once Password is filled.
    if (!s.Password.empty()) {
        if (Check1->value() == 1 && s.Password != box) {
            context_.messages.show("Passwords do not Match!", MessageExclamation,
                                   context_.mainCaption());
            s.Password.clear();
            askAgain("Enter Password");
            return;
        }
    } else {
        s.Password = box;
        if (Check1->value() != 0) {
            askAgain("Verify Password");
            return;
        }
    }
    if (context_.operationMark() == "ZIP") {
        context_.lockFile();
    } else {
        context_.unlockFile();
    }
}

void Form2::verifyClicked() {
    Text1->setFocus();
    context_.settings.WriteSetting(kOptions, "VERIF", NumberText(Check1->value()));
}

}  // namespace brennik
