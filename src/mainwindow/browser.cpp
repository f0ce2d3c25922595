/*
 * Keeps the drive box, folder box and file list in step through the boxes' changed signals: a
 * drive change repoints the folder box, and a folder change updates CurrentFolder, the file list
 * and the stored PATH, then emits folderChanged. The start-up calls beginRestore() and then
 * endRestore(), and a folder change between the two is announced but not recorded. showFilesOf()
 * prefers the reading the folder box holds over a new one.
 */
#include "mainwindow/browser.h"

#include <QCursor>
#include <QPixmap>

#include "common/nth_field.h"
#include "mainwindow/control_colours.h"
#include "mainwindow/window_warning.h"
#include "platform/basics/text.h"
#include "platform/qt/background.h"
#include "platform/qt/twips.h"

namespace brennik {

namespace {

// PathNotFound counts here but not in takeDriveChange(), so a restore that meets it also falls
// back to C:\.
bool isDriveUnreadable(ErrorNumber e) {
    return e == ErrorNumber::PathNotFound || e == ErrorNumber::DeviceUnavailable ||
           e == ErrorNumber::DiskNotReady;
}

}  // namespace

Browser::Browser(QWidget& window, AppState& state, ProgramServices& services, QWidget& keyboardHome)
    : QObject(&window),
      window_(window),
      state_(state),
      services_(services),
      keyboardHome_(keyboardHome) {
    setObjectName("browser");
    fileList_ = new FileBox(services_.files, &window);
    fileList_->setObjectName("File1");
    paintBackground(fileList_, kControlBack);
    placeInTwips(fileList_, 2760, 120, 1720, 2400);
    fileList_->setCursor(QCursor(QPixmap(":/art/list_cursor.png"), 8, 4));

    folderList_ = new FolderBox(services_.files, &window);
    folderList_->setObjectName("Dir1");
    paintBackground(folderList_, kControlBack);
    placeInTwips(folderList_, 4560, 105, 1530, 2055);

    driveList_ = new DriveBox(services_.files, &window);
    driveList_->setObjectName("Drive1");
    paintBackground(driveList_, kControlBack);
    placeInTwips(driveList_, 4560, 2190, 1530, 315);

    // The boxes are pointed at their folder by the start-up, which lists it once.
    connect(driveList_, &DriveBox::changed, this, &Browser::takeDriveChange);
    connect(folderList_, &FolderBox::changed, this, &Browser::takeFolderChange);
}

void Browser::beginRestore(const std::string& folder) {
    state_.CurrentFolder = folder;
    // Raised before setPath(), since a change signalled from within that call would otherwise pass
    // for the user's and write PATH.
    restoringFolder_ = true;
    if (isDriveUnreadable(folderList_->setPath(state_.CurrentFolder))) {
        state_.CurrentFolder = "C:\\";
        folderList_->setPath(state_.CurrentFolder);
    }
}

void Browser::endRestore() {
    showFilesOf(state_.CurrentFolder);
    // The restore is over, whether or not the folder box moved: the next change is the user's.
    restoringFolder_ = false;
    // lastDrive_ is set first, because a change signalled by setDrive() runs takeDriveChange(),
    // which falls back on it.
    lastDrive_ = NthField(state_.CurrentFolder, '\\', 1);
    driveList_->setDrive(lastDrive_);
}

std::optional<std::vector<std::string>> Browser::allFilesOf(const std::string& folder) const {
    return folderList_->openFolderAllFiles(folder);
}

void Browser::forgetReadingOf(const std::string& folder) {
    // Taking the reading and dropping the result leaves none for showFilesOf(), which then goes
    // through the file list's setPath().
    folderList_->takeOpenFolderFiles(folder);
}

void Browser::openAt(const std::string& folder) { folderList_->setPath(folder); }

void Browser::reread() {
    const std::string folder = folderList_->path();
    folderList_->setPath(folder);
    showFilesOf(folder);
}

void Browser::refreshFiles() { fileList_->refresh(); }

void Browser::moveTo(const std::string& drive, const std::string& folder) {
    // The drive goes first: its change handler points the folder box at the drive, which would
    // undo a folder set before it.
    driveList_->setDrive(drive);
    // Another folder shows its files through the folder change; the same one is read anew for
    // the file just restored into it.
    std::string before = folderList_->path();
    folderList_->setPath(folder);
    if (equalsIgnoringCase(folderList_->path(), before)) showFilesOf(folder);
}

void Browser::showControls(bool open) {
    for (QWidget* control : {static_cast<QWidget*>(fileList_), static_cast<QWidget*>(folderList_),
                             static_cast<QWidget*>(driveList_)}) {
        // The focus is moved while the control still has it. Were the control hidden first, Qt
        // would pass the focus on by itself and this test would miss it.
        if (!open && window_.focusWidget() == control) keyboardHome_.setFocus(Qt::TabFocusReason);
        control->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
        control->setVisible(open);
    }
}

void Browser::takeDriveChange() {
    ErrorNumber pointed = folderList_->setPath(driveList_->drive());
    if (pointed == ErrorNumber::DeviceUnavailable || pointed == ErrorNumber::DiskNotReady) {
        warnUnder(window_, services_, "Drive not available.");
        if (driveList_->drive() == lastDrive_) lastDrive_ = "C:\\";
        // Before any drive change has succeeded there is nothing to go back to but C:.
        driveList_->setDrive(lastDrive_.empty() ? "C:" : lastDrive_);
        return;
    }
    lastDrive_ = driveList_->drive();
}

void Browser::takeFolderChange() {
    // During a restore CurrentFolder already holds the folder and endRestore() shows its files, so
    // only the signal below goes out.
    if (!restoringFolder_) {
        state_.CurrentFolder = folderList_->currentEntryPath();
        showFilesOf(state_.CurrentFolder);
        services_.settings.WriteSetting(kOptions, "PATH", state_.CurrentFolder);
    }
    emit folderChanged();
}

void Browser::showFilesOf(const std::string& folder) {
    if (auto listed = folderList_->takeOpenFolderFiles(folder)) {
        fileList_->showListed(folder, *listed);
    } else {
        fileList_->setPath(folder);
    }
}

}  // namespace brennik
