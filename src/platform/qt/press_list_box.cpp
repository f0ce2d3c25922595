#include "platform/qt/press_list_box.h"

#include <QContextMenuEvent>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace brennik {

PressListBox::PressListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One font and one row height for every entry: no entry needs measuring of its own, which
    // keeps lists of 100,000 entries quick to fill.
    setUniformItemSizes(true);
}

std::string PressListBox::entryText(int index) const { return std::string(model_.text(index)); }

int PressListBox::rowOf(std::string_view text) const {
    for (int row = 0; row < count(); ++row) {
        if (model_.text(row) == text) return row;
    }
    return -1;
}

QRect PressListBox::entryPlace(int index) const { return visualRect(model_.index(index)); }

int PressListBox::currentRow() const { return currentIndex().row(); }

void PressListBox::setCurrentRow(int index) { setCurrentIndex(model_.index(index)); }

void PressListBox::addEntry(std::string_view text) { model_.append(text); }

void PressListBox::removeEntry(int index) { model_.remove(index); }

void PressListBox::clearEntries() { model_.clear(); }

void PressListBox::mousePressEvent(QMouseEvent* event) {
    QModelIndex entry = indexAt(event->position().toPoint());
    if (entry.isValid()) setCurrentIndex(entry);
    setFocus(Qt::MouseFocusReason);
    emit pressed(event->button());
}

void PressListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus() || count() > 0) return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The style would wait for a key to show it: the keyboard's place shows from the start.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void PressListBox::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->globalPosition().toPoint());
}

void PressListBox::mouseMoveEvent(QMouseEvent* event) {
    // The press owns the pointer until the release; moving selects nothing.
    event->accept();
}

void PressListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        if (currentRow() >= 0) emit deletePressed();
        return;
    }
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) return QListView::keyPressEvent(event);
    if (currentRow() >= 0) emit entered();
}

}  // namespace brennik

namespace brennik {

void PressListBox::contextMenuEvent(QContextMenuEvent* event) {
    int index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()).row() : currentRow();
    if (index < 0) return;
    QPoint at =
        event->reason() == QContextMenuEvent::Mouse ? event->pos() : entryPlace(index).bottomLeft();
    emit entryMenuRequested(index, viewport()->mapToGlobal(at));
}

}  // namespace brennik
