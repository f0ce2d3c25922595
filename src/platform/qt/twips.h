#pragma once

#include <QSize>

class QWidget;

// Places and sizes in twips: 15 twips are one pixel at 96 DPI; Qt scales above that.
namespace brennik {

inline constexpr int kTwipsPerPixel = 15;

inline int pixelsFromTwips(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
inline int twipsFromPixels(int pixels) { return pixels * kTwipsPerPixel; }

// A child control's place and size inside its window, or a window's place on the screen.
void placeInTwips(QWidget* widget, int left, int top, int width, int height);
int leftInTwips(const QWidget* widget);
int topInTwips(const QWidget* widget);
void moveInTwips(QWidget* widget, int left, int top);
// A window's client width and height.
int widthInTwips(const QWidget* widget);
int heightInTwips(const QWidget* widget);

// The available size of the screen that shows the widget (the primary screen before it shows).
QSize screenSizeInTwips(const QWidget* widget);

}  // namespace brennik
