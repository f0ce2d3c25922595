/*
 * Shows the drive table as a combo box and keeps letters_ parallel to the items, so that an index
 * into one fits the other. fill() rebuilds both with the box's signals blocked, at construction
 * and before the popup opens. Once the constructor has connected the slots, a change of index made
 * outside fill() first moves the mark in the list and then raises changed().
 */
#include "platform/qt/drive_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/qt/drive_box_accessible.h"

namespace brennik {

DriveBox::DriveBox(FileServices& files, QWidget* parent) : QComboBox(parent), files_(files) {
    installDriveBoxAccessibility();
    setMaxVisibleItems(12);
    fill();
    auto current = std::find(letters_.begin(), letters_.end(), files.currentDrive());
    if (current != letters_.end()) setCurrentIndex(static_cast<int>(current - letters_.begin()));
    // The index was set before the connections below exist, so construction raises no changed()
    // and the mark needs this direct call.
    markShownDriveInList();
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::markShownDriveInList);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::changed);
}

void DriveBox::markShownDriveInList() {
    // A screen reader says a combo box's value as the selected entry of its list.
    if (currentIndex() < 0) return;
    // Selected, not current: the current entry of a list would be said to have the keyboard.
    view()->selectionModel()->select(model()->index(currentIndex(), modelColumn()),
                                     QItemSelectionModel::ClearAndSelect);
}

void DriveBox::fill() {
    const QSignalBlocker quiet(this);
    // Read before clear(), while the index still fits the old letters_; 0 means nothing was
    // selected.
    char selected = currentIndex() >= 0 ? letters_[static_cast<std::size_t>(currentIndex())] : 0;
    clear();
    letters_ = files_.drives().letters();
    QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (char letter : letters_) {
        std::string text = std::string(1, letter) + ":";
        std::string label = files_.drives().label(letter);
        if (!label.empty()) text += " [" + label + "]";
        addItem(icon, QString::fromStdString(text));
    }
    auto kept = std::find(letters_.begin(), letters_.end(), selected);
    if (kept != letters_.end()) setCurrentIndex(static_cast<int>(kept - letters_.begin()));
    // The blocked currentIndexChanged cannot call this slot here.
    markShownDriveInList();
}

void DriveBox::showPopup() {
    fill();
    QComboBox::showPopup();
}

std::string DriveBox::drive() const { return currentText().toStdString(); }

// Only text[0] counts: "D: [DATA]" is looked up as 'd' among the letters of the last fill().
ErrorNumber DriveBox::setDrive(const std::string& text) {
    if (text.empty()) return ErrorNumber::DeviceUnavailable;
    auto found = std::find(letters_.begin(), letters_.end(), lowerAscii(text[0]));
    if (found == letters_.end()) return ErrorNumber::DeviceUnavailable;
    setCurrentIndex(static_cast<int>(found - letters_.begin()));
    return ErrorNumber::None;
}

}  // namespace brennik
