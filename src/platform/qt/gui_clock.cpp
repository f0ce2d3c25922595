/*
 * Waits without freezing the windows by alternating event processing with short thread sleeps
 * until the requested time is up, and reads time from a timer shared by the whole process.
 */
#include "platform/qt/gui_clock.h"

#include "platform/qt/input_swallower.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace brennik {

namespace {

constexpr int kSlice = 10;

}  // namespace

void GuiClock::sleep(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    InputSwallower swallower;
    QCoreApplication* application = QCoreApplication::instance();
    while (timer.elapsed() < milliseconds) {
        if (application) QCoreApplication::processEvents(QEventLoop::AllEvents, kSlice);
        qint64 left = milliseconds - timer.elapsed();
        // The nap is cut to the time left: with 4 ms to go it sleeps 4, not a whole slice.
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kSlice)));
    }
}

// Counts from the first call, so only differences between readings mean anything.
std::int64_t GuiClock::nowMilliseconds() {
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

}  // namespace brennik
