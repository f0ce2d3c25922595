#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace brennik {

// Fills a widget's window and its text area with one colour, as a form's BackColor does.
inline void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace brennik
