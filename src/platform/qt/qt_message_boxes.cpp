#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace brennik {

int QtMessageBoxes::show(const std::string& text, int style, const std::string& title) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(shown);
    switch (style & 0xF0) {
        case MessageCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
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
    bool yesNo = (style & 0x0F) == 4;
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    int answer = box.exec();
    if (!yesNo) return AnswerOk;
    return answer == QMessageBox::Yes ? AnswerYes : AnswerNo;
}

}  // namespace brennik
