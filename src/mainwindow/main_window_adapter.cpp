#include "mainwindow/main_window_adapter.h"

#include "mainwindow/main_window.h"
#include "platform/basics/text.h"

namespace brennik {

std::string MainWindowAdapter::caption() const { return window_.caption(); }

void MainWindowAdapter::setCaption(const std::string& caption) {
    window_.setCaption(caption);
    // The busy caption must reach the screen before the thread waits.
    window_.repaint();
}

int MainWindowAdapter::safeListCount() const { return window_.safeList_->count(); }

void MainWindowAdapter::appendSafeListEntry(const std::string& name) {
    window_.safeList_->addEntry(name);
}

void MainWindowAdapter::removeSafeListEntry(int position) {
    if (position > 0 && position < window_.safeList_->count()) {
        window_.safeList_->removeEntry(position);
    }
}

void MainWindowAdapter::refreshFileList() { window_.fileList_->refresh(); }

void MainWindowAdapter::moveBrowserTo(const std::string& drive, const std::string& folder) {
    window_.driveList_->setDrive(drive);
    // Another folder shows its files through the folder change; the same one is read anew for
    // the file just restored into it.
    std::string before = window_.folderList_->path();
    window_.folderList_->setPath(folder);
    if (equalsIgnoringCase(window_.folderList_->path(), before)) window_.showFilesOf(folder);
}

void MainWindowAdapter::unloadPasswordDialog() { window_.passwordDialog().unload(); }

void MainWindowAdapter::ShowHelpPage(const std::string& page, const std::string& caption,
                                     bool captionFirst) {
    window_.ShowHelpPage(page, caption, captionFirst);
}

}  // namespace brennik
