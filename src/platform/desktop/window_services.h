#pragma once

#include <string>

// The window-system services that the logic uses, without the window system: message boxes, the
// screen-wide pointer and sound. platform/qt implements them; tests script them.
namespace brennik {

// Style codes of a message box: icon and buttons.
enum MessageStyle : int {
    MessageCritical = 16,
    MessageQuestionYesNo = 36,
    MessageExclamation = 48,
    MessageExclamationYesNo = 52,
    MessageInformation = 64,
    // Added to a style: the box stands above every window, also another program's on-top one.
    MessageTopmost = 0x40000,
};

// Answers of a message box.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerYes = 6,
    AnswerNo = 7,
};

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows a modal message box and returns the answer. A carriage return alone in text is a
    // line break.
    virtual int show(const std::string& text, int style, const std::string& title) = 0;
    // Closes the box that is open, if one is, with its cautious answer: No for a question, OK
    // for the others. For the end of the session, which may not wait for the user.
    virtual void dismissOpen() = 0;
    // Whether a box is open now: its owner waits inside show() for the answer.
    virtual bool anyOpen() const = 0;
};

// The screen-wide mouse pointer over all windows of the program.
class Pointer {
  public:
    virtual ~Pointer() = default;
    virtual void showHourglass() = 0;
    virtual void showDefault() = 0;
};

// Shows the hourglass for its lifetime and puts the default pointer back on every way out.
class HourglassGuard {
  public:
    explicit HourglassGuard(Pointer& pointer) : pointer_(pointer) { pointer_.showHourglass(); }
    ~HourglassGuard() { release(); }
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
    // Puts the default pointer back now (before a message, say).
    void release() {
        if (held_) pointer_.showDefault();
        held_ = false;
    }

  private:
    Pointer& pointer_;
    bool held_ = true;
};

enum class PlayMode {
    ReturnAtOnce,  // starts the sound and returns
    ToTheEnd,      // returns when the sound has ended
};

// Wave files by bare name. Every failure (no file, no sound device) is passed over; a file that
// cannot be found sounds as the desktop's default beep.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& bareName, PlayMode mode) = 0;
};

// Ends the program at once: no further handler, no quit question, nothing saved.
class ProgramEnd {
  public:
    virtual ~ProgramEnd() = default;
    virtual void endAtOnce() = 0;
};

}  // namespace brennik
