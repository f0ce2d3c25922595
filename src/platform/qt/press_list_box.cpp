#include "platform/qt/press_list_box.h"

#include <QMouseEvent>

namespace brennik {

PressListBox::PressListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    // One font and one row height for every entry: no entry needs measuring of its own, which
    // keeps lists of 100,000 entries quick to fill.
    setUniformItemSizes(true);
}

std::string PressListBox::entryText(int index) const {
    QListWidgetItem* entry = item(index);
    return entry ? entry->text().toStdString() : std::string();
}

void PressListBox::mousePressEvent(QMouseEvent* event) {
    if (QListWidgetItem* entry = itemAt(event->position().toPoint())) setCurrentItem(entry);
    setFocus(Qt::MouseFocusReason);
    emit pressed(event->button());
}

void PressListBox::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->globalPosition().toPoint());
}

void PressListBox::mouseMoveEvent(QMouseEvent* event) {
    // The press owns the pointer until the release; moving selects nothing.
    event->accept();
}

}  // namespace brennik
