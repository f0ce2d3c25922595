/*
 * Checks that the clock's sleep lasts at least as long as asked and keeps timers running, while a
 * mouse click posted during it is dropped rather than delivered later.
 */
#include "platform/qt/gui_clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace brennik {
namespace {

TEST(GuiClockTest, WaitKeepsEventsGoingButTakesNoInput) {
    QPushButton button("Done");
    button.resize(80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    // The click is posted 50 ms into a wait of 300 ms, so it falls inside it.
    QTimer::singleShot(50, [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                &button,
                new QMouseEvent(type, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
    });
    GuiClock clock;
    const auto before = clock.nowMilliseconds();
    clock.sleep(300);
    EXPECT_GE(clock.nowMilliseconds() - before, 300);
    EXPECT_GE(ticks, 3) << "timers and painting go on during the wait";
    // A click that was merely held back would be delivered here and counted.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "a click during the wait is not taken later either";
}

}  // namespace
}  // namespace brennik
