#include "mainwindow/host_services.h"

#include "platform/qt/running_copy_channel.h"

namespace brennik {

namespace {

// The cues are named without a folder and found in the current folder or the system folder;
// the program folder carries them and they are put into the system folder once, as an
// installer puts them into the Windows folder. A cue the user replaced there stays.
std::string withCueSounds(FileSystem& fs, std::string programFolder,
                          const std::string& systemFolder) {
    for (const char* cue : {"grab.wav", "drop.wav", "alarm.wav", "goodbye.wav"}) {
        std::string target = systemFolder + "/" + cue;
        if (!fs.stat(target).exists) fs.copyFile(programFolder + "/" + cue, target);
    }
    return programFolder;
}

}  // namespace

HostServices::HostServices(std::string programFolder)
    : programFolder_(withCueSounds(host_.fs, std::move(programFolder), host_.folders.system)),
      store_(host_.fs, host_.folders.system + "/" + std::string(kSettingsFileName)),
      settings_(store_),
      // In a runtime folder that is not private no lock is made; the start-up says why and ends.
      instance_(failed(host_.runtimeFolder) ? std::string()
                                            : host_.folders.runtime + "/brennik.lock"),
      sound_(host_.files, host_.fs, host_.folders.system),
      processes_(programFolder_),
      windows_(host_.folders.runtime + "/windows"),
      thumbnails_(host_.fs, host_.folders.thumbnails),
      services_{host_.files, settings_, messages_,  pointer_, sound_,
                clock_,      end_,      processes_, windows_, thumbnails_},
      facts_{programFolder_, instance_.heldByAnother(),
             failed(host_.runtimeFolder) ? host_.folders.runtime : std::string(),
             [socket = channelPath()] { askRunningCopyToComeForward(socket); }} {}

std::string HostServices::channelPath() const { return host_.folders.runtime + "/brennik.socket"; }

}  // namespace brennik
