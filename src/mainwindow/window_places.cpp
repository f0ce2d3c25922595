#include "mainwindow/window_places.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brennik {

namespace {

constexpr double kFarthest = 1 << 24;
constexpr int kWidths[] = {2805, 4305, 6315, 7815};
// What stays on the screen of a window pushed off it: enough of the title bar to take hold of.
constexpr int kGrip = 600;
// Between windows that stand side by side.
constexpr int kGap = 60;

}  // namespace

int clampedTwips(double stored) {
    if (std::isnan(stored)) return 0;
    return static_cast<int>(std::lround(std::clamp(stored, -kFarthest, kFarthest)));
}

int nearestFormWidth(double stored) {
    int wanted = clampedTwips(stored);
    int nearest = kWidths[0];
    for (int width : kWidths) {
        if (std::abs(width - wanted) < std::abs(nearest - wanted)) nearest = width;
    }
    return nearest;
}

namespace {

// Where a window's edge may stand along one direction of the area: wholly inside where it fits,
// else with a grip of it inside. Sideways it may stick out at either end; downwards only past
// the far end, as its title bar is at its top.
int keptAlong(int at, int size, int areaStart, int areaSize, bool gripFromEitherEnd) {
    if (size <= areaSize) return std::clamp(at, areaStart, areaStart + areaSize - size);
    int grip = std::min(kGrip, std::max(size, 1));
    int lowest = gripFromEitherEnd ? areaStart + grip - size : areaStart;
    int highest = std::max(lowest, areaStart + areaSize - grip);
    return std::clamp(at, lowest, highest);
}

}  // namespace

TwipsPoint keptOnScreen(int left, int top, int width, int height, const TwipsArea& area) {
    return {keptAlong(left, width, area.left, area.width, true),
            keptAlong(top, height, area.top, area.height, false)};
}

namespace {

bool overlap(const TwipsArea& a, const TwipsArea& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

}  // namespace

TwipsPoint clearOf(const TwipsArea& window, const TwipsArea& other, const TwipsArea& screen) {
    if (!overlap(window, other)) return {window.left, window.top};
    int top = keptOnScreen(window.left, window.top, window.width, window.height, screen).top;
    int right = other.left + other.width + kGap;
    if (right + window.width <= screen.left + screen.width) return {right, top};
    int left = other.left - kGap - window.width;
    if (left >= screen.left) return {left, top};
    return {window.left, window.top};
}

TwipsPoint firstRunPlace(int outerWidth, int outerHeight, int screenWidth, int screenHeight) {
    return {(screenWidth - outerWidth) / 2 - 1800, (screenHeight - outerHeight) / 2};
}

}  // namespace brennik
