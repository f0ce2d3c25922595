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

// A line longer than this is shortened in the middle, as file managers show long names: a box
// of a 4096-character name would be taller than the screen, its button out of reach.
constexpr qsizetype kLongestLine = 160;
constexpr qsizetype kKeptAtEachEnd = 70;

// Where a cut at i would not split a character in two.
qsizetype wholeCharacterAt(const QString& line, qsizetype i) {
    return i > 0 && i < line.size() && line[i].isLowSurrogate() ? i - 1 : i;
}

// The text with each long line shortened in the middle; whether any was.
QString withLongLinesShortened(const QString& text, bool& shortened) {
    QStringList lines = text.split(QLatin1Char('\n'));
    shortened = false;
    for (QString& line : lines) {
        if (line.size() <= kLongestLine) continue;
        qsizetype head = wholeCharacterAt(line, kKeptAtEachEnd);
        qsizetype tail = wholeCharacterAt(line, line.size() - kKeptAtEachEnd);
        line = line.left(head) + QChar(0x2026) + line.mid(tail);
        shortened = true;
    }
    return lines.join(QLatin1Char('\n'));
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
    QString whole = QString::fromStdString(text);
    whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bool shortened = false;
    QString shown = withBreakableWords(withLongLinesShortened(whole, shortened));
    QWidget* parent = owner();
    QMessageBox box(parent);
    // A box below an always-on-top owner that it blocks would leave the program looking frozen.
    if ((style & MessageTopmost) ||
        (parent && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(shown);
    // The whole text stays at hand, to read and to copy.
    if (shortened) box.setDetailedText(whole);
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
    ++opened_;
    int answer = box.exec();
    --opened_;
    open_ = nullptr;
    if (!yesNo) return AnswerOk;
    return answer == QMessageBox::Yes ? AnswerYes : AnswerNo;
}

}  // namespace brennik
