#pragma once

#include <string>
#include <vector>

#include "platform/basics/text.h"
#include "platform/files/current_folders.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"

// Windows paths onto host paths: stands in for the platform's path resolution. A path names a
// drive of the drive table (or the current drive) and folders below it; each component is
// matched exactly first and then without regard to case, as Windows compares names. Only where a
// program is looked up does a name "NAME.exe" that does not exist stand for the host executable
// "NAME"; a data file "tool.exe" is never the file "tool".
namespace brennik {

// How the last component of a path is matched.
enum class NameRule { DataFile, Program };

struct WindowsPath {
    char drive = 'c';                     // lower-case letter
    std::vector<std::string> components;  // below the drive's root
    // "C:\Docs\a.txt"; "C:\" for the root.
    std::string text() const;
};

class PathMapper {
  public:
    PathMapper(FileSystem& fs, const DriveTable& drives, const CurrentFolders& folders);

    // The full form of a path: drive and folders, relative parts resolved against the current
    // drive and its current folder, "." and ".." folded, "/" taken as "\".
    WindowsPath normalize(const std::string& windowsPath) const;

    // The host path of a Windows path. DeviceUnavailable or DiskNotReady for its drive;
    // components that do not exist are kept as written.
    Result<std::string> toHost(const std::string& windowsPath,
                               NameRule rule = NameRule::DataFile) const;

    // The Windows path of a host path, on the drive whose folder holds it most closely.
    // FileNotFound when no drive holds it.
    Result<std::string> toWindows(const std::string& hostPath) const;

    // Whether a host name can be shown as a Windows name.
    static bool isShowable(const std::string& name);

  private:
    std::string matchComponent(const std::string& folder, const std::string& name,
                               bool program) const;

    FileSystem& fs_;
    const DriveTable& drives_;
    const CurrentFolders& folders_;
};

}  // namespace brennik
