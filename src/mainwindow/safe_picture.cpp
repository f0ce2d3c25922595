#include "mainwindow/safe_picture.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTimer>

namespace brennik {

SafePicture::SafePicture(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

void SafePicture::mousePressEvent(QMouseEvent* event) { emit pressed(event->button()); }

void SafePicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit menuRequested();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void SafePicture::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A picture shows no focus of its own: without this the keyboard's place is invisible.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The style would wait for a key to show it: the keyboard's place shows from the start.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void SafePicture::dragEnterEvent(QDragEnterEvent* event) {
    if (!offersUris(*event->mimeData())) return;
    // A copy, whatever the source proposes: a source told "moved" would delete its file itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SafePicture::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SafePicture::dropEvent(QDropEvent* event) {
    OutsideDrop drop = readOutsideDrop(*event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The source waits for the drop's end: messages and the lock come after it.
    QTimer::singleShot(0, this, [this, drop] { emit outsideDropped(drop); });
}

}  // namespace brennik
