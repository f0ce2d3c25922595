#pragma once

#include <string>

#include "platform/drive_table.h"
#include "platform/file_services.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"
#include "support/temp_folder.h"

namespace brennik::testing {

// A private system for one test: home, system folder, runtime folder and a drive table whose
// drive C: is a folder of the test, so nothing touches the real home or settings.
class TestSystem {
  public:
    explicit TestSystem(FileSystem* fs = nullptr);
    ~TestSystem();

    const SystemFolders& folders() const { return folders_; }
    FileSystem& fs() { return *fs_; }
    DriveTable& drives() { return drives_; }
    FileServices& files() { return files_; }

    // Host folder of drive C:.
    std::string driveC() const { return root_.at("c"); }
    // Adds a drive whose link points at target; the target need not exist.
    void addDrive(char letter, const std::string& target);
    // Host path of a Windows path below C: ("Docs\\a.txt" gives <c>/Docs/a.txt).
    std::string onC(const std::string& relative) const;

  private:
    TempFolder root_;
    PosixFileSystem posix_;
    FileSystem* fs_;
    SystemFolders folders_;
    DriveTable drives_;
    FileServices files_;
    std::string savedWorkingDirectory_;
};

}  // namespace brennik::testing
