#pragma once

#include <QRect>

#include <algorithm>
#include <climits>

class QWidget;

// Places and sizes in twips: 15 twips are one pixel at 96 DPI; Qt scales above that.
namespace brennik {

inline constexpr int kTwipsPerPixel = 15;

// Both round to the nearest whole and saturate rather than overflow.
inline int pixelsFromTwips(int twips) {
    long long t = twips;
    return static_cast<int>(t >= 0 ? (t + kTwipsPerPixel / 2) / kTwipsPerPixel
                                   : -((-t + kTwipsPerPixel / 2) / kTwipsPerPixel));
}
inline int twipsFromPixels(int pixels) {
    long long twips = static_cast<long long>(pixels) * kTwipsPerPixel;
    return static_cast<int>(std::clamp<long long>(twips, INT_MIN, INT_MAX));
}

// A child control's place and size inside its window, or a window's place on the screen.
void placeInTwips(QWidget* widget, int left, int top, int width, int height);
int leftInTwips(const QWidget* widget);
int topInTwips(const QWidget* widget);
void moveInTwips(QWidget* widget, int left, int top);
// A window's client width and height.
int widthInTwips(const QWidget* widget);
int heightInTwips(const QWidget* widget);

// The available area of the screen that holds the point (left, top), or of the primary screen
// when none does; without a point, the primary screen's.
QRect screenAreaInTwips(int left, int top);
QRect screenAreaInTwips();

}  // namespace brennik
