/*
 * Switches staying on top on and off for a plain widget, first hidden and then shown, and checks
 * that its place, size and visibility outlast the change.
 */
#include "platform/qt/stay_on_top.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace brennik {
namespace {

TEST(StayOnTopTest, KeepsPlaceAndSizeShownOrHidden) {
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    setStayOnTop(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isVisible());

    window.show();
    const QRect shown = window.geometry();
    // Qt hides a window whose flags are changed, so a shown one has to be shown again.
    setStayOnTop(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), shown);
    setStayOnTop(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.geometry(), shown);
}

}  // namespace
}  // namespace brennik
