#include "common/nth_field.h"
#include "common/number_text.h"
#include "mainwindow/main_window.h"
#include "mainwindow/window_places.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"
#include "safe/leftovers.h"

namespace brennik {

namespace {

bool isDriveUnreadable(ErrorNumber e) {
    return e == ErrorNumber::PathNotFound || e == ErrorNumber::DeviceUnavailable ||
           e == ErrorNumber::DiskNotReady;
}

std::string withBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

}  // namespace

bool MainWindow::load(const LaunchFacts& facts) {
    safeList_->setCursor(fileList_->cursor());
    if (!facts.unsafeRuntimeFolder.empty()) {
        // Another user could fake the running copy's lock and the archiver's window there.
        services_.messages.show("Brennik cannot run: the folder " + facts.unsafeRuntimeFolder +
                                    "\rthat keeps its lock and window list is not a private "
                                    "folder of yours.\rRemove it, or set XDG_RUNTIME_DIR to "
                                    "a folder of your own.",
                                MessageCritical, caption());
        services_.end.endAtOnce();
        return false;
    }
    if (facts.anotherCopyRunning) {
        // The running copy's window may be always on top; this box must not hide below it.
        services_.messages.show("Brennik is Already running.", MessageInformation | MessageTopmost,
                                caption());
        if (facts.bringRunningCopyForward) facts.bringRunningCopyForward();
        services_.end.endAtOnce();
        return false;
    }
    if (!services_.settings.readable()) {
        warn(std::string("The settings file ") + std::string(kSettingsFileName) +
             " cannot be read.\rBrennik runs, but saves nothing this time: no safe-list "
             "entry,\rno window place, no switch. The file stays as it is.");
    } else if (!services_.settings.writable()) {
        warn(std::string("The settings file ") + std::string(kSettingsFileName) +
             " is read-only.\rBrennik reads it but saves nothing to it: no safe-list entry,\rno "
             "window place, no switch. Make it writable to have them kept.");
    }
    auto programFolder = services_.files.paths().toWindows(facts.programFolder);
    state_.AppFolder = withBackslash(programFolder.value);
    state_.SettingsFile = std::string(kSettingsFileName);
    state_.WindowTitle = "Brennik";
    setCaption(state_.WindowTitle);

    std::string position = services_.settings.ReadSetting(kOptions, "POS");
    if (!position.empty()) {
        loadLaterRun(position);
    } else {
        loadFirstRun();
    }
    return true;
}

void MainWindow::loadLaterRun(const std::string& position) {
    const std::string lastFolder = services_.settings.ReadSetting(kOptions, "PATH");
    state_.CurrentFolder = lastFolder;
    // Only a file edited by hand has an empty PATH: the browser then shows the root of C:.
    if (state_.CurrentFolder.empty()) state_.CurrentFolder = "C:\\";
    restoringFolder_ = true;
    ErrorNumber pointed = folderList_->setPath(state_.CurrentFolder);
    if (isDriveUnreadable(pointed)) {
        state_.CurrentFolder = "C:\\";
        folderList_->setPath(state_.CurrentFolder);
    }
    // The folder box's reading of the last folder serves the check too.
    auto lastListing =
        lastFolder.empty() ? std::nullopt : folderList_->openFolderAllFiles(lastFolder);
    if (fillAndCheckSafeList(lastFolder, std::move(lastListing))) {
        // Names changed since the folder box read the folder: the file list reads it anew.
        folderList_->takeOpenFolderFiles(state_.CurrentFolder);
    }
    showFilesOf(state_.CurrentFolder);
    // The restore is over, whether or not the folder box moved: the next change is the user's.
    restoringFolder_ = false;
    lastDrive_ = NthField(state_.CurrentFolder, '\\', 1);
    driveList_->setDrive(lastDrive_);

    restoreWidth();
    // A place from a hand-edited file, another screen or another scale may lie anywhere: the
    // window stands on the screen.
    int left = clampedTwips(lenientNumber(NthField(position, ',', 1)));
    int top = clampedTwips(lenientNumber(NthField(position, ',', 2)));
    TwipsPoint place = keptOnScreen(left, top, windowWidth(), windowHeight(),
                                    areaOf(screenAreaInTwips(left, top)));
    moveInTwips(this, place.left, place.top);

    bool onTop = services_.settings.ReadSetting(kOptions, "ONTOP") == "True";
    if (onTop) setStayOnTop(this, true);
    alwaysOnTopAction_->setChecked(onTop);
    playSoundsAction_->setChecked(services_.settings.ReadSetting(kOptions, "SOUND") != "False");
}

bool MainWindow::fillAndCheckSafeList(const std::string& lastFolder,
                                      std::optional<std::vector<std::string>> lastListing) {
    services_.settings.removeStaleTemporaries();
    // Where the last lock ran: a lock cut short before its record was written left its archive
    // there.
    std::vector<ListedFolder> listed;
    std::vector<std::string> lastFolders;
    if (!lastFolder.empty()) {
        lastFolders.push_back(withBackslash(lastFolder));
        if (lastListing) listed.push_back({lastFolders.back(), std::move(*lastListing)});
    }
    // One pass over the list: each record is shown and checked as it is read.
    LeftoverSearch search(services_, std::move(listed));
    safeEntries_.load([&](std::string_view record) { search.checkRecord(record); });
    Leftovers found = search.finish(lastFolders);
    std::string message = startupCheckMessage(found);
    if (!message.empty()) warn(message);
    return !found.finishedLocks.empty() || !found.finishedUnlocks.empty();
}

void MainWindow::restoreWidth() {
    auto stored = strictNumber(services_.settings.ReadSetting(kOptions, "SIZE"));
    // A SIZE that is no number comes only from a file edited by hand: the safe alone. Any other
    // number is taken as the nearest of the four widths, between which the panels move.
    int width = stored ? nearestFormWidth(*stored) : kSafeAlone;
    if (width == kSafeAlone) {
        setFormWidth(kSafeAlone);
    } else if (width == kWithBrowser) {
        setFormWidth(kWithBrowser);
        markBrowserOpen(true);
    } else {
        setFormWidth(width);
        ShowSafeListPanel();
        if (width == kWithBoth) markBrowserOpen(true);
    }
}

void MainWindow::loadFirstRun() {
    const std::string lastFolder = services_.settings.ReadSetting(kOptions, "PATH");
    for (const HelpPage& page : helpPages()) {
        services_.files.setAttributes(state_.AppFolder + helpPageFileName(page.name),
                                      AttributeReadOnly);
    }
    setFormWidth(kSafeAlone);
    TwipsArea screen = areaOf(screenAreaInTwips());
    TwipsPoint place = firstRunPlace(windowWidth(), windowHeight(), screen.width, screen.height);
    place = keptOnScreen(screen.left + place.left, screen.top + place.top, windowWidth(),
                         windowHeight(), screen);
    moveInTwips(this, place.left, place.top);

    state_.CurrentFolder = NthField(services_.files.currentFolder(), '\\', 1) + "\\";
    folderList_->setPath(state_.CurrentFolder);
    services_.settings.WriteSetting(kOptions, "PATH", state_.CurrentFolder);

    // A list built in a run that never quit normally is kept, not cut off, and looked at as a
    // later run's is, in the last folder of that run too.
    if (services_.settings.ReadSetting(kFiles, "1").empty()) {
        services_.settings.WriteSetting(kFiles, "1", "");
    } else if (fillAndCheckSafeList(lastFolder, std::nullopt)) {
        fileList_->refresh();
    }
    help_.keepPlace();
    placeFirstStartHelp();
    ShowHelpPage(helpPage(HelpPageId::GettingStarted));
}

void MainWindow::placeFirstStartHelp() {
    // Its place was chosen for a small screen at one scale; elsewhere it may cover this window.
    QWidget* help = help_.window();
    TwipsArea helpFrame = estimatedFrame(leftInTwips(help), topInTwips(help), widthInTwips(help),
                                         heightInTwips(help));
    TwipsArea frame{leftInTwips(this), topInTwips(this), windowWidth(), windowHeight()};
    TwipsPoint place = clearOf(helpFrame, frame, areaOf(screenAreaInTwips()));
    moveInTwips(help, place.left, place.top);
}

}  // namespace brennik
