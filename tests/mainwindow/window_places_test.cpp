#include "mainwindow/window_places.h"

#include <gtest/gtest.h>

#include <limits>

namespace brennik {
namespace {

TEST(WindowPlacesTest, StoredWidthsTakeTheNearestOfTheFour) {
    const struct {
        double stored;
        int width;
    } cases[] = {{2805, 2805},
                 {4305, 4305},
                 {6315, 6315},
                 {7815, 7815},
                 {0, 2805},
                 {-5, 2805},
                 {3555, 2805},
                 {3556, 4305},
                 {5000, 4305},
                 {5310, 4305},
                 {5311, 6315},
                 {7000, 6315},
                 {7100, 7815},
                 {2000000000, 7815},
                 {std::numeric_limits<double>::infinity(), 7815},
                 {std::numeric_limits<double>::quiet_NaN(), 2805}};
    for (const auto& c : cases) EXPECT_EQ(nearestFormWidth(c.stored), c.width) << c.stored;
}

TEST(WindowPlacesTest, StoredNumbersBecomeTwipsWithoutOverflow) {
    EXPECT_EQ(clampedTwips(1305.4), 1305);
    EXPECT_EQ(clampedTwips(-7.6), -8);
    EXPECT_EQ(clampedTwips(99999999999.0), 1 << 24);
    EXPECT_EQ(clampedTwips(-99999999999.0), -(1 << 24));
}

TEST(WindowPlacesTest, WindowsKeepAGripOnTheScreen) {
    const int screenWidth = 19200, screenHeight = 14400, width = 2805, height = 3075;
    const struct {
        int left, top;
        TwipsPoint kept;
    } cases[] = {
        {1305, 2370, {1305, 2370}},      // on the screen: where it was
        {30000, 20000, {18600, 13800}},  // beyond the right and the bottom
        {-100000, -5, {600 - 2805, 0}},  // beyond the left and the top
        {-2000, 100, {-2000, 100}},      // partly off to the left: still reachable
        {1 << 24, 1 << 24, {18600, 13800}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptOnScreen(c.left, c.top, width, height, screenWidth, screenHeight), c.kept)
            << c.left << ", " << c.top;
    }
}

TEST(WindowPlacesTest, FirstRunCentresTheOuterFrameBothWays) {
    EXPECT_EQ(firstRunPlace(2805, 3075, 19200, 14400), (TwipsPoint{8197 - 1800, 5662}));
}

}  // namespace
}  // namespace brennik
