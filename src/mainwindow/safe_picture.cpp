#include "mainwindow/safe_picture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace brennik {

SafePicture::SafePicture(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::StrongFocus); }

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
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace brennik
