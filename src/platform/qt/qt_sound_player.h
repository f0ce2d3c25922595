#pragma once

#include <QSoundEffect>

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/window_services.h"
#include "platform/files/file_services.h"

// Wave files by bare name: stands in for sndPlaySoundA. The name is looked up in the current
// folder and then in the system folder; a file not found sounds as the desktop's default beep;
// a missing sound device is passed over. A newer sound stops one that is still playing.
namespace brennik {

class QtSoundPlayer final : public SoundPlayer {
  public:
    // outputAvailable tells whether the machine has a sound output now; by default Qt asks the
    // system.
    QtSoundPlayer(FileServices& files, FileSystem& hostFiles, std::string systemFolder,
                  std::function<bool()> outputAvailable = systemHasSoundOutput);
    // Without a sound output nothing is started and the call returns at once, whatever the mode.
    void play(const std::string& bareName, PlayMode mode) override;
    // Whether a sound is playing or was started and not yet reported ended.
    bool started() const { return playing_ != nullptr; }

    static bool systemHasSoundOutput();

    // The host path of the wave file that a bare name plays: from the current folder, else
    // from the system folder; "" when neither has it.
    std::string locate(const std::string& bareName);

  private:
    void waitForEnd();

    FileServices& files_;
    FileSystem& hostFiles_;
    std::string systemFolder_;
    std::function<bool()> outputAvailable_;
    std::unique_ptr<QSoundEffect> playing_;
};

}  // namespace brennik
