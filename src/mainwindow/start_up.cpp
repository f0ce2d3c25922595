#include "mainwindow/start_up.h"

#include "common/help_page_table.h"
#include "common/nth_field.h"
#include "mainwindow/window_warning.h"
#include "safe/leftovers.h"

namespace brennik {

namespace {

std::string withBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

}  // namespace

StartUp::StartUp(QWidget& window, AppState& state, ProgramServices& services, const Parts& parts)
    : window_(window), state_(state), services_(services), parts_(parts) {}

void StartUp::warn(const std::string& text) { warnUnder(window_, services_, text); }

bool StartUp::run(const LaunchFacts& facts) {
    if (!mayRun(facts)) return false;
    sayUnsavedSettings();
    auto programFolder = services_.files.paths().toWindows(facts.programFolder);
    state_.AppFolder = withBackslash(programFolder.value);
    state_.SettingsFile = std::string(kSettingsFileName);
    state_.WindowTitle = "Brennik";
    parts_.frame.setCaption(state_.WindowTitle);

    std::string position = services_.settings.ReadSetting(kOptions, "POS");
    if (!position.empty()) {
        loadLaterRun(position);
    } else {
        loadFirstRun();
    }
    return true;
}

bool StartUp::mayRun(const LaunchFacts& facts) {
    const std::string caption = window_.windowTitle().toStdString();
    if (!facts.unsafeRuntimeFolder.empty()) {
        // Another user could fake the running copy's lock and the archiver's window there.
        services_.messages.show("Brennik cannot run: the folder " + facts.unsafeRuntimeFolder +
                                    "\rthat keeps its lock and window list is not a private "
                                    "folder of yours.\rRemove it, or set XDG_RUNTIME_DIR to "
                                    "a folder of your own.",
                                MessageCritical, caption);
        services_.end.endAtOnce();
        return false;
    }
    if (facts.anotherCopyRunning) {
        // The running copy's window may be always on top; this box must not hide below it.
        services_.messages.show("Brennik is Already running.", MessageInformation | MessageTopmost,
                                caption);
        if (facts.bringRunningCopyForward) facts.bringRunningCopyForward();
        services_.end.endAtOnce();
        return false;
    }
    return true;
}

void StartUp::sayUnsavedSettings() {
    if (!services_.settings.readable()) {
        warn(std::string("The settings file ") + std::string(kSettingsFileName) +
             " cannot be read.\rBrennik runs, but saves nothing this time: no safe-list "
             "entry,\rno window place, no switch. The file stays as it is.");
    } else if (!services_.settings.writable()) {
        warn(std::string("The settings file ") + std::string(kSettingsFileName) +
             " is read-only.\rBrennik reads it but saves nothing to it: no safe-list entry,\rno "
             "window place, no switch. Make it writable to have them kept.");
    }
}

void StartUp::loadLaterRun(const std::string& position) {
    Browser& browser = parts_.browser;
    const std::string lastFolder = services_.settings.ReadSetting(kOptions, "PATH");
    // Only a file edited by hand has an empty PATH: the browser then shows the root of C:.
    browser.beginRestore(lastFolder.empty() ? "C:\\" : lastFolder);
    // The folder box's reading of the last folder serves the check too.
    auto lastListing = lastFolder.empty() ? std::nullopt : browser.allFilesOf(lastFolder);
    if (fillAndCheckSafeList(lastFolder, std::move(lastListing))) {
        browser.forgetReadingOf(state_.CurrentFolder);
    }
    browser.endRestore();

    parts_.panels.restoreWidth(services_.settings.ReadSetting(kOptions, "SIZE"));
    parts_.frame.placeAt(position);
    bool onTop = services_.settings.ReadSetting(kOptions, "ONTOP") == "True";
    if (onTop) parts_.frame.setStayOnTop(true);
    parts_.menu.setSwitches(onTop, services_.settings.ReadSetting(kOptions, "SOUND") != "False");
}

bool StartUp::fillAndCheckSafeList(const std::string& lastFolder,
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
    parts_.entries.load([&](std::string_view record) { search.checkRecord(record); });
    Leftovers found = search.finish(lastFolders);
    std::string message = startupCheckMessage(found);
    if (!message.empty()) warn(message);
    return !found.finishedLocks.empty() || !found.finishedUnlocks.empty();
}

void StartUp::loadFirstRun() {
    const std::string lastFolder = services_.settings.ReadSetting(kOptions, "PATH");
    for (const HelpPage& page : helpPages()) {
        services_.files.setAttributes(state_.AppFolder + helpPageFileName(page.name),
                                      AttributeReadOnly);
    }
    parts_.frame.setFormWidth(WindowFrame::kSafeAlone);
    parts_.frame.placeForFirstRun();

    state_.CurrentFolder = NthField(services_.files.currentFolder(), '\\', 1) + "\\";
    parts_.browser.openAt(state_.CurrentFolder);
    services_.settings.WriteSetting(kOptions, "PATH", state_.CurrentFolder);

    // A list built in a run that never quit normally is kept, not cut off, and looked at as a
    // later run's is, in the last folder of that run too.
    if (services_.settings.ReadSetting(kFiles, "1").empty()) {
        services_.settings.WriteSetting(kFiles, "1", "");
    } else if (fillAndCheckSafeList(lastFolder, std::nullopt)) {
        parts_.browser.refreshFiles();
    }
    HelpWindow& help = parts_.frame.help();
    help.keepPlace();
    parts_.frame.placeFirstStartHelp();
    help.ShowHelpPage(helpPage(HelpPageId::GettingStarted));
}

}  // namespace brennik
