#include "safe/lock_file.h"

#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kSettleTime = 400;

LockOutcome outcomeOf(LockResult result, const SafeFileNames& names) {
    return {result, names.name(), "", std::nullopt};
}

// A file without extension is locked under its name with the ".(-)" ending.
void giveNoExtensionEnding(SafeContext& c, const LockRequest& request, const SafeFileNames& names) {
    if (names.name() != request.name) {
        c.services.files.rename(joinPath(request.folder, request.name), names.plainPath());
    }
}

// The safe file takes the plain file's place: it gets its name, the record goes in, then the
// plain file goes. A step that fails undoes the ones before it.
LockResult putSafeFileInPlace(SafeContext& c, const SafeFileNames& names,
                              const Result<FileIdentity>& packed) {
    FileServices& files = c.services.files;
    c.window.appendSafeListEntry(names.name());
    c.services.clock.sleep(kSettleTime);
    bool renamed = !failed(files.rename(names.lockArchive(), names.safeFile()));
    // The safe name must last before the plain file goes: a power cut between the two would
    // leave only an archive that nothing names.
    if (renamed) files.syncFolderOf(names.safeFile());
    auto plain = files.lookupName(names.plainPath());
    auto safe = files.lookupName(names.safeFile());
    bool bothThere = plain.ok() && safe.ok() && !plain.value.empty() && !safe.value.empty();
    auto now = files.identity(names.plainPath());
    if (renamed && bothThere && (!packed.ok() || !now.ok() || !(now.value == packed.value))) {
        // Another program wrote the file after the archiver read it: neither copy may go.
        c.window.removeSafeListEntry(c.window.safeListCount() - 1);
        return LockResult::ChangedMeanwhile;
    }
    const std::string key = safeListKey(c.window.safeListCount());
    // The record goes in before the plain file goes: a lock whose record cannot be written
    // would leave a safe file that nothing lists.
    bool recorded = renamed && bothThere &&
                    !failed(c.services.settings.WriteSetting(
                        kFiles, key, safeRecord(names.plainPath(), names.name())));
    if (recorded && !failed(files.removeFile(names.plainPath()))) return LockResult::Locked;
    if (recorded) c.services.settings.WriteSetting(kFiles, key, "");
    // The new safe file goes only while the plain file still stands: otherwise it holds the
    // only copy of the file.
    if (renamed && files.fileExists(names.plainPath())) files.removeFile(names.safeFile());
    // The list mirrors [FILES], which gained no record.
    c.window.removeSafeListEntry(c.window.safeListCount() - 1);
    return LockResult::InUse;
}

}  // namespace

std::string lockRefusal(ProgramServices& services, const std::string& folder,
                        const std::string& name) {
    const SafeFileNames names = SafeFileNames::ofFile(folder, name);
    const std::string& locked = names.name();
    // A record that would not read back as written could never be unlocked.
    std::string problem = recordProblem(names.plainPath(), locked);
    if (!problem.empty()) return name + " cannot be locked:\r" + problem;
    if (!services.settings.readable()) {
        return name +
               " cannot be locked:\rthe settings file cannot be read, so the safe list "
               "could not keep it.";
    }
    if (!services.settings.writable()) {
        return name +
               " cannot be locked:\rthe settings file is read-only, so the safe list "
               "could not keep it.";
    }
    const std::string safeName = SafeStem(locked) + ".SAFE";
    if (services.files.fileExists(names.safeFile())) {
        return "A safe file named " + safeName + " already exists\rin " + folder + ".\r" + name +
               " was not locked; no file was changed.";
    }
    // An archive that stands before the add could be taken for this run's.
    const std::string archiveName = SafeStem(locked) + ".ZIP";
    if (services.files.fileExists(names.lockArchive())) {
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

LockOutcome LockFile(const LockRequest& request, SafeContext& c) {
    const SafeFileNames names = SafeFileNames::ofFile(request.folder, request.name);
    if (request.password.empty()) return {LockResult::NoPassword, request.name, "", std::nullopt};
    // Refused before anything changes.
    std::string refusal = lockRefusal(c.services, request.folder, request.name);
    if (!refusal.empty()) return {LockResult::Refused, request.name, refusal, std::nullopt};

    HourglassGuard hourglass(c.services.pointer);
    giveNoExtensionEnding(c, request, names);
    // The plain file is deleted only as the archiver read it.
    auto packed = c.services.files.identity(names.plainPath());
    if (!c.archiver.StartArchiver(ArchiverKind::Add, request.password.text(), names.stemPath(),
                                  names.plainPath())) {
        return outcomeOf(LockResult::ArchiverMissing, names);
    }
    c.window.setCaption(kBusyCaption);
    c.archiver.WaitForArchiver();
    ArchiverRun run = c.archiver.judgeRun(names.lockArchive(), std::nullopt);
    if (run.end != ArchiverEnd::Done) {
        c.window.setCaption(c.state.WindowTitle);
        LockOutcome outcome = outcomeOf(
            run.end == ArchiverEnd::Failed ? LockResult::ArchiverFailed : LockResult::InUse, names);
        outcome.exitCode = run.exitCode;
        return outcome;
    }
    LockResult placed = putSafeFileInPlace(c, names, packed);
    c.window.setCaption(c.state.WindowTitle);
    if (placed == LockResult::Locked) {
        hourglass.release();
        c.window.refreshFileList();
    }
    return outcomeOf(placed, names);
}

}  // namespace brennik
