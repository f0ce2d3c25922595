/*
 * Lets callers place and measure widgets and screens in twips while Qt works in pixels; each
 * function converts at the boundary and keeps no state.
 */
#include "platform/qt/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brennik {

// For a top-level window, Qt's position includes the frame but its size does not.
void placeInTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->move(pixelsFromTwips(left), pixelsFromTwips(top));
    widget->resize(pixelsFromTwips(width), pixelsFromTwips(height));
}

int leftInTwips(const QWidget* widget) { return twipsFromPixels(widget->x()); }
int topInTwips(const QWidget* widget) { return twipsFromPixels(widget->y()); }

void moveInTwips(QWidget* widget, int left, int top) {
    widget->move(pixelsFromTwips(left), pixelsFromTwips(top));
}

int widthInTwips(const QWidget* widget) { return twipsFromPixels(widget->width()); }
int heightInTwips(const QWidget* widget) { return twipsFromPixels(widget->height()); }

namespace {

// Leaves out space the desktop reserves, such as task bars; without a screen the result is an
// empty rectangle.
QRect areaInTwips(const QScreen* screen) {
    if (!screen) return {};
    QRect pixels = screen->availableGeometry();
    return {twipsFromPixels(pixels.x()), twipsFromPixels(pixels.y()),
            twipsFromPixels(pixels.width()), twipsFromPixels(pixels.height())};
}

}  // namespace

// A point on no screen, such as a position kept from a monitor since unplugged, falls back to the
// primary screen.
QRect screenAreaInTwips(int left, int top) {
    QScreen* screen =
        QGuiApplication::screenAt(QPoint(pixelsFromTwips(left), pixelsFromTwips(top)));
    return areaInTwips(screen ? screen : QGuiApplication::primaryScreen());
}

QRect screenAreaInTwips() { return areaInTwips(QGuiApplication::primaryScreen()); }

}  // namespace brennik
