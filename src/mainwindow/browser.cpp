/*
 * Keeps the drive, folder and file lists in step: a new drive repoints the folder list or is taken
 * back, and a new folder refills the file list and is stored as the PATH setting.
 */
#include "mainwindow/main_window.h"

namespace brennik {

void MainWindow::onDriveChanged() {
    ErrorNumber pointed = folderList_->setPath(driveList_->drive());
    if (pointed == ErrorNumber::DeviceUnavailable || pointed == ErrorNumber::DiskNotReady) {
        warn("Drive not available.");
        // When the drive that failed is the remembered one, going back to it would fail again, so
        // C: replaces it.
        if (driveList_->drive() == lastDrive_) lastDrive_ = "C:\\";
        // Before any drive change has succeeded there is nothing to go back to but C:.
        driveList_->setDrive(lastDrive_.empty() ? "C:" : lastDrive_);
        return;
    }
    lastDrive_ = driveList_->drive();
}

void MainWindow::onFolderChanged() {
    if (!restoringFolder_) {
        state_.CurrentFolder = folderList_->currentEntryPath();
        showFilesOf(state_.CurrentFolder);
        services_.settings.WriteSetting(kOptions, "PATH", state_.CurrentFolder);
    }
    // The pick is dropped even while a folder is being restored.
    pick_ = Pick::None;
}

void MainWindow::showFilesOf(const std::string& folder) {
    if (auto listed = folderList_->takeOpenFolderFiles(folder)) {
        fileList_->showListed(folder, *listed);
    } else {
        fileList_->setPath(folder);
    }
}

}  // namespace brennik
