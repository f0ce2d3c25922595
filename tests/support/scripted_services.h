#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/basics/clock.h"
#include "platform/desktop/window_services.h"

namespace brennik::testing {

struct ShownMessage {
    std::string text;
    int style;
    std::string title;
};

// Message boxes that answer from a script and record every box. Without a scripted answer an
// OK box answers OK and a Yes/No box answers Yes.
class ScriptedMessageBoxes final : public MessageBoxes {
  public:
    int show(const std::string& text, int style, const std::string& title) override;
    void dismissOpen() override { ++dismissals; }
    bool anyOpen() const override { return showing_ > 0; }
    void answerNext(int answer) { answers_.push_back(answer); }
    // Runs while the next box is up (the box's owner is still inside its handler).
    void whileNextIsShown(std::function<void()> action) { during_.push_back(std::move(action)); }

    std::vector<ShownMessage> shown;
    int dismissals = 0;

  private:
    std::deque<int> answers_;
    std::deque<std::function<void()>> during_;
    int showing_ = 0;  // boxes whose actions run now
};

class RecordingPointer final : public Pointer {
  public:
    void showHourglass() override {
        hourglass = true;
        changes.push_back("hourglass");
    }
    void showDefault() override {
        hourglass = false;
        changes.push_back("default");
    }
    bool hourglass = false;
    std::vector<std::string> changes;
};

struct PlayedSound {
    std::string name;
    PlayMode mode;
};

class RecordingSoundPlayer final : public SoundPlayer {
  public:
    void play(const std::string& bareName, PlayMode mode) override {
        played.push_back({bareName, mode});
    }
    std::vector<PlayedSound> played;
};

// A clock that returns at once and adds up what was asked; onSleep runs at each wait.
class VirtualClock final : public Clock {
  public:
    void sleep(int milliseconds) override {
        now_ += milliseconds;
        sleeps.push_back(milliseconds);
        if (onSleep) onSleep(milliseconds);
    }
    std::int64_t nowMilliseconds() override { return now_; }

    std::vector<int> sleeps;
    std::function<void(int)> onSleep;

  private:
    std::int64_t now_ = 0;
};

class RecordingProgramEnd final : public ProgramEnd {
  public:
    void endAtOnce() override { ++ends; }
    int ends = 0;
};

}  // namespace brennik::testing
