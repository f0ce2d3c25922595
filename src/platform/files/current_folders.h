#pragma once

#include <map>
#include <string>

// The current drive and the current folder of each drive, as the platform keeps them per process.
// Plain state; FileServices changes it and keeps the process's working directory in step.
namespace brennik {

class CurrentFolders {
  public:
    // The current drive, a lower-case letter.
    char drive() const { return drive_; }
    // The current folder of a drive as a Windows path ("C:\Docs"; "C:\" for the root).
    std::string folderOf(char letter) const;
    // The current folder of the current drive.
    std::string folder() const { return folderOf(drive_); }

    void setDrive(char letter);
    // Sets the current folder of the drive that the path names; the path is "X:\..." in full.
    void setFolder(const std::string& windowsPath);

  private:
    char drive_ = 'c';
    std::map<char, std::string> folders_;
};

}  // namespace brennik
