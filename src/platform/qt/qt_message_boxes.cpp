#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace brennik {

namespace {
// The icon bits of a style code (16, 32, 48, 64) and its button bits (0 OK, 4 Yes and No).
constexpr int kIconBits = 0xF0;
constexpr int kQuestionIcon = 32;
constexpr int kButtonBits = 0x0F;
constexpr int kYesNoButtons = 4;

// A box's label breaks lines between words only: a long path would run off its edge. Paths get
// a break opportunity after each separator, and any other long word every so many characters.
QString withBreakableWords(const QString& text) {
    constexpr int kLongWord = 40;
    const QChar breakHere(0x200B);  // zero width space
    QString broken;
    int run = 0;
    for (QChar c : text) {
        broken += c;
        run = c.isSpace() ? 0 : run + 1;
        if (c == '\\' || c == '/' || run == kLongWord) {
            broken += breakHere;
            run = 0;
        }
    }
    return broken;
}

}  // namespace

QWidget* QtMessageBoxes::owner() const {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return active;
    if (mainWindow_ && mainWindow_->isVisible()) return mainWindow_;
    return nullptr;
}

void QtMessageBoxes::dismissOpen() {
    if (!open_) return;
    bool question = open_->standardButtons().testFlag(QMessageBox::No);
    open_->done(question ? QMessageBox::No : QMessageBox::Ok);
}

int QtMessageBoxes::show(const std::string& text, int style, const std::string& title) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    shown = withBreakableWords(shown);
    QWidget* parent = owner();
    QMessageBox box(parent);
    // A box below an always-on-top owner that it blocks would leave the program looking frozen.
    if ((style & MessageTopmost) ||
        (parent && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(shown);
    switch (style & kIconBits) {
        case MessageCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case kQuestionIcon:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    bool yesNo = (style & kButtonBits) == kYesNoButtons;
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    open_ = &box;
    int answer = box.exec();
    open_ = nullptr;
    if (!yesNo) return AnswerOk;
    return answer == QMessageBox::Yes ? AnswerYes : AnswerNo;
}

}  // namespace brennik
