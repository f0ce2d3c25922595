#pragma once

#include <QObject>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/program_services.h"
#include "platform/qt/drive_box.h"
#include "platform/qt/file_box.h"
#include "platform/qt/folder_box.h"

namespace brennik {

// The browser: the drive box, the folder box and the file list ("Drive1", "Dir1", "File1"),
// which read their folders and follow one another as the user moves about. The folder shown is
// CurrentFolder and is stored as PATH.
class Browser : public QObject {
    Q_OBJECT
  public:
    // keyboardHome: where the keyboard goes when the browser's controls are hidden.
    Browser(QWidget& window, AppState& state, ProgramServices& services, QWidget& keyboardHome);

    FileBox& files() { return *fileList_; }
    FolderBox& folders() { return *folderList_; }
    DriveBox& drives() { return *driveList_; }
    // The drive last accepted by the drive box.
    const std::string& lastDrive() const { return lastDrive_; }

    // The start-up's restore of the stored folder: the folder box points at folder (C:\ when
    // its drive cannot be read), and its change is not the user's until the restore ends with
    // the files shown and the drive box set.
    void beginRestore(const std::string& folder);
    void endRestore();
    bool restoringFolder() const { return restoringFolder_; }
    // The files of a folder from the reading that the folder box keeps of it, once.
    std::optional<std::vector<std::string>> allFilesOf(const std::string& folder) const;
    // Names changed since the folder box read folder: the next showing reads it anew.
    void forgetReadingOf(const std::string& folder);

    // The first run: the folder box at folder, its files shown.
    void openAt(const std::string& folder);
    // F5: the folder read anew, its subfolders and its files.
    void reread();
    void refreshFiles();
    // The drive box, the folder box and the file list at a folder, as a user would move them.
    void moveTo(const std::string& drive, const std::string& folder);
    // Shown when the browser is open; hidden, out of the Tab round and away from a screen
    // reader while it stands outside the window.
    void showControls(bool open);

  signals:
    // The user opened another folder or drive: what was picked before is no longer.
    void folderChanged();

  private:
    void takeDriveChange();
    void takeFolderChange();
    // Shows the files of folder, from the folder box's reading when it has just read it.
    void showFilesOf(const std::string& folder);

    QWidget& window_;
    AppState& state_;
    ProgramServices& services_;
    QWidget& keyboardHome_;
    FileBox* fileList_;
    FolderBox* folderList_;
    DriveBox* driveList_;
    std::string lastDrive_;
    bool restoringFolder_ = false;
};

}  // namespace brennik
