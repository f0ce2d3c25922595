#pragma once

#include <string>
#include <vector>

#include "platform/basics/text.h"
#include "platform/files/file_system.h"

// The drives: stands in for the platform's drive letters. A folder holds one symbolic link per
// drive ("c:" -> a host folder). A letter with no link is unavailable (68); a link whose target
// is gone is a drive that is not ready (71).
namespace brennik {

class DriveTable {
  public:
    DriveTable(FileSystem& fs, std::string tableFolder, std::string homeFolder);

    // The lower-case letters that have a link, in letter order.
    std::vector<char> letters() const;

    // The host folder of a drive; DeviceUnavailable without a link, DiskNotReady when its
    // target is not a folder that exists.
    Result<std::string> hostRoot(char letter) const;

    // The drive's label: "home" for the home folder, "root" for "/", else the name of the folder
    // it stands for; "" for a letter that is no drive.
    std::string label(char letter) const;

  private:
    Result<std::string> linkTarget(char letter) const;

    FileSystem& fs_;
    std::string tableFolder_;
    std::string homeFolder_;
};

}  // namespace brennik
