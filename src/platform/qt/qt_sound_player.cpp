/*
 * Finds a sound by bare name, starts it, and in the mode that plays to the end runs a nested event
 * loop until the effect stops, fails or takes too long. The effect object is kept as a member
 * because playback goes on after play() returns in the other mode.
 */
#include "platform/qt/qt_sound_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

namespace brennik {

namespace {
// A cue that never reports its end (a stuck sound device) must not hold the program for ever.
constexpr int kLongestCueMilliseconds = 10000;
}  // namespace

QtSoundPlayer::QtSoundPlayer(FileServices& files, FileSystem& hostFiles, std::string systemFolder,
                             std::function<bool()> outputAvailable)
    : files_(files),
      hostFiles_(hostFiles),
      systemFolder_(std::move(systemFolder)),
      outputAvailable_(std::move(outputAvailable)) {}

bool QtSoundPlayer::systemHasSoundOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

std::string QtSoundPlayer::locate(const std::string& bareName) {
    auto inCurrentFolder = files_.toHost(bareName);
    if (inCurrentFolder.ok() && files_.fileExists(bareName)) return inCurrentFolder.value;
    std::string inSystemFolder = systemFolder_ + "/" + bareName;
    FileInfo info = hostFiles_.stat(inSystemFolder);
    if (info.exists && !info.isFolder) return inSystemFolder;
    return "";
}

void QtSoundPlayer::play(const std::string& bareName, PlayMode mode) {
    std::string path = locate(bareName);
    if (path.empty()) {
        QApplication::beep();
        return;
    }
    // Comes before the output check, so an earlier sound stops even when the new one cannot be
    // played; a name that was not found has already returned and leaves it playing.
    playing_.reset();
    // A cue that cannot be heard must not hold the window for its longest wait.
    if (!outputAvailable_()) return;
    playing_ = std::make_unique<QSoundEffect>();
    playing_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    playing_->play();
    if (mode == PlayMode::ToTheEnd) waitForEnd();
}

void QtSoundPlayer::waitForEnd() {
    QEventLoop loop;
    QSoundEffect* effect = playing_.get();
    // The effect may still be loading and not yet play, so silence counts as the end only once
    // playing has been seen.
    bool started = effect->isPlaying();
    auto stopWhenDone = [&] {
        if (effect->isPlaying()) started = true;
        if (effect->status() == QSoundEffect::Error || (started && !effect->isPlaying())) {
            loop.quit();
        }
    };
    // With the loop as context, the connections end with it, and the lambda never outlives the
    // locals it refers to.
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, stopWhenDone);
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, stopWhenDone);
    QTimer::singleShot(kLongestCueMilliseconds, &loop, &QEventLoop::quit);
    // An error already reported would bring no further change, and the loop would run until the
    // timeout.
    if (effect->status() == QSoundEffect::Error) return;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace brennik
