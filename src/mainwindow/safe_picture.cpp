#include "mainwindow/safe_picture.h"

#include <QMouseEvent>

namespace brennik {

void SafePicture::mousePressEvent(QMouseEvent* event) { emit pressed(event->button()); }

}  // namespace brennik
