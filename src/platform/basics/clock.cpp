/*
 * Waits by blocking the calling thread, and measures on a steady clock that changes of the
 * system's time do not disturb.
 */
#include "platform/basics/clock.h"

#include <chrono>
#include <thread>

namespace brennik {

void SystemClock::sleep(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t SystemClock::nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace brennik
