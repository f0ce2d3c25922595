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

TwipsPoint keptOnScreen(int left, int top, int width, int height, int screenWidth,
                        int screenHeight) {
    int grip = std::min(kGrip, std::max(width, 1));
    int lowestLeft = grip - width;
    int highestLeft = std::max(lowestLeft, screenWidth - grip);
    int highestTop = std::max(0, screenHeight - std::min(kGrip, std::max(height, 1)));
    return {std::clamp(left, lowestLeft, highestLeft), std::clamp(top, 0, highestTop)};
}

TwipsPoint firstRunPlace(int outerWidth, int outerHeight, int screenWidth, int screenHeight) {
    return {(screenWidth - outerWidth) / 2 - 1800, (screenHeight - outerHeight) / 2};
}

}  // namespace brennik
