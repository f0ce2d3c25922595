#pragma once

#include "platform/basics/clock.h"

// Waiting in the window program: the windows stay painted while it waits, but no window takes
// input (presses and keys that arrive meanwhile are dropped), so a long archiver run never makes
// the desktop report the program as not responding.
namespace brennik {

class GuiClock final : public Clock {
  public:
    void sleep(int milliseconds) override;
    std::int64_t nowMilliseconds() override;
};

}  // namespace brennik
