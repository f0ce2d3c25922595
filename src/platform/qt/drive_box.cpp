#include "platform/qt/drive_box.h"

#include <QApplication>
#include <QStyle>

namespace brennik {

DriveBox::DriveBox(FileServices& files, QWidget* parent)
    : QComboBox(parent), letters_(files.drives().letters()) {
    QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (char letter : letters_) {
        std::string text = std::string(1, letter) + ":";
        std::string label = files.drives().label(letter);
        if (!label.empty()) text += " [" + label + "]";
        addItem(icon, QString::fromStdString(text));
    }
    setMaxVisibleItems(12);
    auto current = std::find(letters_.begin(), letters_.end(), files.currentDrive());
    if (current != letters_.end()) setCurrentIndex(static_cast<int>(current - letters_.begin()));
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::changed);
}

std::string DriveBox::drive() const { return currentText().toStdString(); }

ErrorNumber DriveBox::setDrive(const std::string& text) {
    if (text.empty()) return ErrorNumber::DeviceUnavailable;
    auto found = std::find(letters_.begin(), letters_.end(), lowerAscii(text[0]));
    if (found == letters_.end()) return ErrorNumber::DeviceUnavailable;
    setCurrentIndex(static_cast<int>(found - letters_.begin()));
    return ErrorNumber::None;
}

}  // namespace brennik
