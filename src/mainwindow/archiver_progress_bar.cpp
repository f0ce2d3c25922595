/*
 * Feeds one bar from two sources: a timer that polls the archiver's window entry between begin()
 * and end(), and showStep() calls that bring their own counts. Both wait until a second has passed
 * since begin() and meet in showFraction(), which places and shows a hidden bar.
 */
#include "mainwindow/archiver_progress_bar.h"

#include "safe/archiver_runner.h"

namespace brennik {

namespace {

constexpr int kShownAfter = 1000;  // milliseconds; shorter runs would only flicker
constexpr int kPollInterval = 100;
constexpr int kSteps = 1000;
constexpr int kHeight = 6;
constexpr int kMargin = 12;

}  // namespace

ArchiverProgressBar::ArchiverProgressBar(WindowRegistry& windows, Clock& clock, QWidget* picture)
    : QProgressBar(picture->parentWidget()), picture_(picture), windows_(windows), clock_(clock) {
    setObjectName("ArchiverProgress");
    setRange(0, kSteps);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    poll_.setInterval(kPollInterval);
    connect(&poll_, &QTimer::timeout, this, &ArchiverProgressBar::refresh);
}

void ArchiverProgressBar::placeOverPicture() {
    // The bar shares the picture's parent, so the picture's geometry serves without mapping.
    QRect place = picture_->geometry();
    setGeometry(place.left() + kMargin, place.bottom() - kMargin - kHeight,
                place.width() - 2 * kMargin, kHeight);
}

void ArchiverProgressBar::begin() {
    began_ = clock_.nowMilliseconds();
    setValue(0);
    poll_.start();
}

void ArchiverProgressBar::end() {
    poll_.stop();
    hide();
}

void ArchiverProgressBar::refresh() {
    if (clock_.nowMilliseconds() - began_ < kShownAfter) return;
    auto progress = windows_.progress(kArchiverWindowTitle);
    if (!progress || progress->total == 0) return;
    showFraction(progress->done, progress->total);
}

bool ArchiverProgressBar::showStep(std::uint64_t done, std::uint64_t total) {
    std::int64_t now = clock_.nowMilliseconds();
    // A refused call leaves stepShown_ alone. With began_ at 0 and a step drawn at 1200, a call at
    // 1250 returns false and one at 1300 draws.
    if (now - began_ < kShownAfter || now - stepShown_ < kPollInterval || total == 0) return false;
    stepShown_ = now;
    showFraction(done, total);
    return true;
}

void ArchiverProgressBar::showFraction(std::uint64_t done, std::uint64_t total) {
    // The division rounds down: 1 of 3 gives 333 steps. Both callers keep a zero total away from
    // it.
    setValue(static_cast<int>(done * kSteps / total));
    if (isHidden()) {
        placeOverPicture();
        show();
        raise();
    }
}

}  // namespace brennik
