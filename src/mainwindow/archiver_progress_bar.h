#pragma once

#include <QProgressBar>
#include <QTimer>

#include "platform/basics/clock.h"
#include "platform/processes/window_registry.h"

namespace brennik {

// A thin bar over the safe picture that shows how far the archiver has come, once a lock or
// unlock has lasted more than a second and the archiver tells.
class ArchiverProgressBar final : public QProgressBar {
  public:
    ArchiverProgressBar(WindowRegistry& windows, Clock& clock, QWidget* picture);

    // A lock or unlock starts or has ended.
    void begin();
    void end();
    // Looks at the archiver's window entry now, as a timer does every 100 ms while a run lasts.
    void refresh();
    // Shows how far a step of the operation's own has come once the operation has lasted more
    // than a second: whether the windows are due to be painted, at most every 100 ms.
    bool showStep(std::uint64_t done, std::uint64_t total);

  private:
    // The picture moves as the panels open and close.
    void placeOverPicture();
    void showFraction(std::uint64_t done, std::uint64_t total);

    QWidget* picture_;
    WindowRegistry& windows_;
    Clock& clock_;
    QTimer poll_;
    std::int64_t began_ = 0;
    std::int64_t stepShown_ = 0;
};

}  // namespace brennik
