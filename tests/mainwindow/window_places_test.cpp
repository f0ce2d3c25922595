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

TEST(WindowPlacesTest, AWindowThatFitsStandsWhollyOnTheScreenALargerOneKeepsAGrip) {
    const TwipsArea screen{0, 0, 19200, 14400};
    const TwipsArea belowAPanel{1500, 450, 17700, 13950};
    const struct {
        int left, top, width, height;
        TwipsArea area;
        TwipsPoint kept;
    } cases[] = {
        {1305, 2370, 2805, 3075, screen, {1305, 2370}},           // on the screen: where it was
        {30000, 20000, 2805, 3075, screen, {16395, 11325}},       // beyond the right and bottom
        {-100000, -5, 2805, 3075, screen, {0, 0}},                // beyond the left and top
        {-2000, 100, 2805, 3075, screen, {0, 100}},               // partly off to the left
        {18000, 14000, 2805, 3075, screen, {16395, 11325}},       // partly off in the corner
        {1 << 24, 1 << 24, 7815, 3075, screen, {11385, 11325}},   // as far as a number goes
        {0, 0, 2805, 3075, belowAPanel, {1500, 450}},             // the area need not start at 0
        {30000, 30000, 2805, 3075, belowAPanel, {16395, 11325}},  // nor end at the screen's edge
        {-100000, -5, 30000, 20000, screen, {600 - 30000, 0}},    // larger: a grip of it stays
        {5000, 30000, 30000, 20000, screen, {5000, 13800}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptOnScreen(c.left, c.top, c.width, c.height, c.area), c.kept)
            << c.left << ", " << c.top << " at " << c.width << " x " << c.height;
    }
}

TEST(WindowPlacesTest, AWindowThatWouldCoverAnotherStandsBesideItWhereThereIsRoom) {
    const TwipsArea screen{0, 0, 19200, 14400};
    const TwipsArea main{6000, 6000, 2805, 3075};
    const struct {
        TwipsArea window;
        TwipsArea screen;
        TwipsPoint place;
    } cases[] = {
        {{1000, 1000, 5010, 4000}, screen, {1000, 1000}},  // clear of it: its own place
        {{4110, 1455, 5010, 5235}, screen, {8865, 1455}},  // over its top: to the right
        {{4110, 1455, 5010, 5235}, {0, 0, 12000, 14400}, {930, 1455}},     // no room right: left
        {{4110, 1455, 5010, 5235}, {2000, 0, 9000, 14400}, {4110, 1455}},  // no room: stays
        {{7000, -900, 5010, 8000}, screen, {8865, 0}},  // beside it and on the screen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clearOf(c.window, main, c.screen), c.place)
            << c.window.left << ", " << c.window.top;
    }
}

TEST(WindowPlacesTest, FirstRunCentresTheOuterFrameBothWays) {
    EXPECT_EQ(firstRunPlace(2805, 3075, 19200, 14400), (TwipsPoint{8197 - 1800, 5662}));
}

}  // namespace
}  // namespace brennik
