#pragma once

#include <QSoundEffect>

#include <memory>
#include <string>

#include "platform/file_services.h"
#include "platform/window_services.h"

// Wave files by bare name: stands in for sndPlaySoundA. The name is looked up in the current
// folder and then in the system folder; a file not found sounds as the desktop's default beep;
// a missing sound device is passed over. A newer sound stops one that is still playing.
namespace brennik {

class QtSoundPlayer final : public SoundPlayer {
  public:
    QtSoundPlayer(FileServices& files, FileSystem& hostFiles, std::string systemFolder);
    void play(const std::string& bareName, PlayMode mode) override;

    // The host path of the wave file that a bare name plays: from the current folder, else
    // from the system folder; "" when neither has it.
    std::string locate(const std::string& bareName);

  private:
    void waitForEnd();

    FileServices& files_;
    FileSystem& hostFiles_;
    std::string systemFolder_;
    std::unique_ptr<QSoundEffect> playing_;
};

}  // namespace brennik
