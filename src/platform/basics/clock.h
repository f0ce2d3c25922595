#pragma once

#include <cstdint>

// Waiting: stands in for the platform's Sleep. The window system has its own clock that keeps
// windows painted while it waits; tests use a virtual one that returns at once.
namespace brennik {

class Clock {
  public:
    virtual ~Clock() = default;
    // Waits the given number of milliseconds.
    virtual void sleep(int milliseconds) = 0;
    // Milliseconds on a steady scale, for measuring waits.
    virtual std::int64_t nowMilliseconds() = 0;
};

// Blocks the calling thread.
class SystemClock final : public Clock {
  public:
    void sleep(int milliseconds) override;
    std::int64_t nowMilliseconds() override;
};

}  // namespace brennik
