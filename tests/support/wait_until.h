// Waits on a condition with the event loop running, in place of a fixed pause.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace brennik::testing {

// Lets events run until condition holds or timeoutMilliseconds have passed; whether it held.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMilliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMilliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace brennik::testing
