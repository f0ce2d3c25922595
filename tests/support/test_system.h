#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/desktop/system_folders.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_services.h"
#include "platform/files/file_system.h"
#include "support/temp_folder.h"

namespace brennik::testing {

// A private system for one test: home, system folder, runtime folder and a drive table whose
// drive C: is a folder of the test, so nothing touches the real home or settings.
// The host file system, counting how often each folder is read and keeping a journal of the
// changes to names that a power cut could undo: renames, deletions and folder flushes, each as
// "rename <from> <to>", "remove <file>" or "sync <folder>", by base name.
class RecordingFileSystem final : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    Result<std::vector<FolderEntry>> listFolder(const std::string& path) override {
        ++readings_[path];
        return FileSystemWrapper::listFolder(path);
    }
    ErrorNumber rename(const std::string& from, const std::string& to) override {
        journal_.push_back("rename " + baseName(from) + " " + baseName(to));
        return FileSystemWrapper::rename(from, to);
    }
    ErrorNumber replace(const std::string& from, const std::string& to) override {
        journal_.push_back("rename " + baseName(from) + " " + baseName(to));
        return FileSystemWrapper::replace(from, to);
    }
    ErrorNumber removeFile(const std::string& path) override {
        journal_.push_back("remove " + baseName(path));
        return FileSystemWrapper::removeFile(path);
    }
    ErrorNumber syncFolder(const std::string& path) override {
        journal_.push_back("sync " + baseName(path));
        return FileSystemWrapper::syncFolder(path);
    }
    int readings(const std::string& path) const {
        auto found = readings_.find(path);
        return found == readings_.end() ? 0 : found->second;
    }
    const std::vector<std::string>& journal() const { return journal_; }
    void forget() {
        readings_.clear();
        journal_.clear();
    }

  private:
    static std::string baseName(const std::string& path) {
        return path.substr(path.find_last_of('/') + 1);
    }
    std::map<std::string, int> readings_;
    std::vector<std::string> journal_;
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
    // The changes to names since the last forgetReadings(); the same condition.
    const std::vector<std::string>& journal() const { return counter_.journal(); }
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
    RecordingFileSystem counter_{posix_};
    FileSystem* fs_;
    SystemFolders folders_;
    DriveTable drives_;
    FileServices files_;
    std::string savedWorkingDirectory_;
};

}  // namespace brennik::testing
