#include "safe/lock_file.h"

#include <optional>

#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kSettleTime = 400;

std::string nameToLock(const std::string& name) {
    return extensionOf(name).empty() ? name + kNoExtensionEnding : name;
}

std::string inUseMessage(const std::string& name) {
    return name + " is in use.\rClose " + name +
           " in the\rapplication where you have been\rusing it and try encrypting again.";
}

}  // namespace

std::string lockRefusal(ProgramServices& services, const std::string& folder,
                        const std::string& name) {
    const std::string locked = nameToLock(name);
    // A record that would not read back as written could never be unlocked.
    std::string problem = recordProblem(joinPath(folder, locked), locked);
    if (!problem.empty()) return name + " cannot be locked:\r" + problem;
    if (!services.settings.readable()) {
        return name +
               " cannot be locked:\rthe settings file cannot be read, so the safe list "
               "could not keep it.";
    }
    const std::string safeName = SafeStem(locked) + ".SAFE";
    if (services.files.fileExists(joinPath(folder, safeName))) {
        return "A safe file named " + safeName + " already exists\rin " + folder + ".\r" + name +
               " was not locked; no file was changed.";
    }
    // An archive that stands before the add could be taken for this run's.
    const std::string archiveName = SafeStem(locked) + ".ZIP";
    if (services.files.fileExists(joinPath(folder, archiveName))) {
        return "An archive " + archiveName + " from an earlier lock stands\rin " + folder +
               ". It may hold an older copy of " + name +
               ":\rmove it away or remove it, then lock again.\rNo file was changed.";
    }
    return linkRefusal(services, joinPath(folder, name), name);
}

std::string linkRefusal(ProgramServices& services, const std::string& path,
                        const std::string& name) {
    auto links = services.files.links(path);
    if (!links.ok()) return "";
    if (links.value.symbolicLink) {
        return name + " is a link to a file elsewhere.\rLock the file itself, where it lies.";
    }
    if (links.value.names > 1) {
        return name +
               " has other names (hard links).\rLocked here, its content would stay "
               "readable under them.";
    }
    return "";
}

void LockFile(SafeContext& c) {
    AppState& s = c.state;
    c.window.unloadPasswordDialog();
    if (s.Password.empty()) return;

    const bool noExtension = extensionOf(s.SelectedName).empty();
    const std::string name = nameToLock(s.SelectedName);
    // Refused before anything changes.
    std::string refusal = lockRefusal(c.services, s.CurrentFolder, s.SelectedName);
    if (!refusal.empty()) {
        c.services.messages.show(refusal, MessageExclamation, c.window.caption());
        return;
    }

    HourglassGuard hourglass(c.services.pointer);
    if (noExtension) {
        c.services.files.rename(joinPath(s.CurrentFolder, s.SelectedName),
                                joinPath(s.CurrentFolder, name));
        s.SelectedName = name;
    }
    const std::string plainPath = joinPath(s.CurrentFolder, s.SelectedName);
    const std::string stemPath = joinPath(s.CurrentFolder, SafeStem(s.SelectedName));
    const std::string archivePath = stemPath + ".ZIP";
    const std::string safePath = stemPath + ".SAFE";

    // The plain file is deleted only as the archiver read it.
    auto packed = c.services.files.identity(plainPath);
    if (!c.archiver.StartArchiver(ArchiverKind::Add, s.Password, stemPath, plainPath)) {
        c.archiver.ReportMissingArchiver(c.window);
        return;
    }
    c.window.setCaption(kBusyCaption);
    c.archiver.WaitForArchiver();
    // Only an add that the archiver itself says worked counts, whatever file stands.
    std::optional<int> exitCode = c.archiver.archiverExitCode();
    if (exitCode != 0) {
        c.window.setCaption(s.WindowTitle);
        hourglass.release();
        c.services.messages.show("The archiver could not pack " + s.SelectedName + " (" +
                                     archiverEndText(exitCode) +
                                     ").\r" + s.SelectedName +
                                     " was not locked; it is still where it was.",
                                 MessageExclamation, c.window.caption());
        return;
    }
    c.window.appendSafeListEntry(s.SelectedName);
    c.services.clock.sleep(kSettleTime);

    bool renamed = !failed(c.services.files.rename(archivePath, safePath));
    auto plain = c.services.files.lookupName(plainPath);
    auto safe = c.services.files.lookupName(safePath);
    c.window.setCaption(s.WindowTitle);
    bool bothThere = plain.ok() && safe.ok() && !plain.value.empty() && !safe.value.empty();
    auto now = c.services.files.identity(plainPath);
    if (renamed && bothThere && (!packed.ok() || !now.ok() || !(now.value == packed.value))) {
        // Another program wrote the file after the archiver read it: neither copy may go.
        hourglass.release();
        c.window.removeSafeListEntry(c.window.safeListCount() - 1);
        c.services.messages.show(s.SelectedName + " changed while it was being locked.\rBoth " +
                                     s.SelectedName + " and its safe file\r" +
                                     SafeStem(s.SelectedName) +
                                     ".SAFE were kept; lock it again\ronce no program writes it.",
                                 MessageExclamation, c.window.caption());
        return;
    }
    const std::string key = safeListKey(c.window.safeListCount());
    // The record goes in before the plain file goes: a lock whose record cannot be written
    // would leave a safe file that nothing lists.
    bool recorded = renamed && bothThere &&
                    !failed(c.services.settings.WriteSetting(
                        kFiles, key, safeRecord(plainPath, s.SelectedName)));
    bool deleted = recorded && !failed(c.services.files.removeFile(plainPath));

    if (!deleted) {
        if (recorded) c.services.settings.WriteSetting(kFiles, key, "");
        hourglass.release();
        c.services.messages.show(inUseMessage(s.SelectedName), MessageExclamation,
                                 c.window.caption());
        // The new safe file goes only while the plain file still stands: otherwise it holds the
        // only copy of the file.
        if (renamed && c.services.files.fileExists(plainPath)) {
            c.services.files.removeFile(safePath);
        }
        // The list mirrors [FILES], which gained no record.
        c.window.removeSafeListEntry(c.window.safeListCount() - 1);
        return;
    }
    hourglass.release();
    c.window.refreshFileList();
}

}  // namespace brennik
