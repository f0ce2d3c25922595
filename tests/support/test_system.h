#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/files/drive_table.h"
#include "platform/files/file_services.h"
#include "platform/files/file_system.h"
#include "platform/desktop/system_folders.h"
#include "support/temp_folder.h"

namespace brennik::testing {

// A private system for one test: home, system folder, runtime folder and a drive table whose
// drive C: is a folder of the test, so nothing touches the real home or settings.
// The host file system, counting how often each folder is read.
class ListingCounter final : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    Result<std::vector<FolderEntry>> listFolder(const std::string& path) override {
        ++readings_[path];
        return FileSystemWrapper::listFolder(path);
    }
    int readings(const std::string& path) const {
        auto found = readings_.find(path);
        return found == readings_.end() ? 0 : found->second;
    }
    void forget() { readings_.clear(); }

  private:
    std::map<std::string, int> readings_;
};

class TestSystem {
  public:
    explicit TestSystem(FileSystem* fs = nullptr);
    ~TestSystem();

    const SystemFolders& folders() const { return folders_; }
    FileSystem& fs() { return *fs_; }
    DriveTable& drives() { return drives_; }
    FileServices& files() { return files_; }

    // How often a host folder was read since the last forgetReadings(); only without a
    // file system of the test's own.
    int readings(const std::string& hostFolder) const { return counter_.readings(hostFolder); }
    void forgetReadings() { counter_.forget(); }

    // Host folder of drive C:.
    std::string driveC() const { return root_.at("c"); }
    // Adds a drive whose link points at target; the target need not exist.
    void addDrive(char letter, const std::string& target);
    // Host path of a Windows path below C: ("Docs\\a.txt" gives <c>/Docs/a.txt).
    std::string onC(const std::string& relative) const;

  private:
    TempFolder root_;
    PosixFileSystem posix_;
    ListingCounter counter_{posix_};
    FileSystem* fs_;
    SystemFolders folders_;
    DriveTable drives_;
    FileServices files_;
    std::string savedWorkingDirectory_;
};

}  // namespace brennik::testing
