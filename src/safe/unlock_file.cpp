#include "safe/unlock_file.h"

#include "common/nth_field.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kSettleTime = 500;

// The unlock's steps share the entry's names and what its record says.
struct Unlocking {
    const UnlockRequest& request;
    SafeContext& c;
    SafeFileNames names;
    std::string storedPath;
    int recordNumber = 0;
    // The user lets the file that has the name without ".(-)" be written over.
    bool replacesPlainName = false;

    std::string finalPath() const { return names.folder() + names.plainName(); }

    UnlockOutcome outcome(UnlockResult result, std::optional<int> exitCode = {}) const {
        return {result,        names.name(),          storedPath,        names.safeFile(),
                exitCode,      names.unlockArchive(), names.plainPath(), finalPath(),
                names.drive(), names.folder()};
    }
};

// An unlock that ended before it had the entry's files.
UnlockOutcome refusedOutcome(UnlockResult result, const std::string& name) {
    UnlockOutcome outcome;
    outcome.result = result;
    outcome.name = name;
    return outcome;
}

// Whether a file stands where the file would come back that the user lets be written over;
// its identity then, to tell it from the restored file.
bool mayRestoreOver(Unlocking& u, const std::string& standing,
                    std::optional<FileIdentity>& before) {
    if (standing.size() != u.request.name.size()) return true;
    if (!u.c.window.mayOverwrite(u.storedPath)) return false;
    auto identity = u.c.services.files.identity(u.storedPath);
    if (identity.ok()) before = identity.value;
    return true;
}

// A file without extension comes back under its ".(-)" name and then takes its own: a file that
// has that name is written over only when the user lets it.
bool mayTakePlainName(Unlocking& u) {
    if (!u.names.hasNoExtension() || !u.c.services.files.fileExists(u.finalPath())) return true;
    u.replacesPlainName = u.c.window.mayOverwrite(u.finalPath());
    return u.replacesPlainName;
}

// The safe file under its archive name in its folder, which becomes the current one.
bool prepareArchive(Unlocking& u) {
    FileServices& files = u.c.services.files;
    if (failed(files.rename(u.names.safeFile(), u.names.unlockArchive()))) return false;
    u.c.state.CurrentFolder = u.names.folder();
    std::string drive = u.names.drive();
    if (!drive.empty()) files.changeDrive(drive[0]);
    files.changeFolder(u.names.folder());
    return true;
}

// The restored file drops its ".(-)" ending; whether it has its own name now.
bool dropNoExtensionEnding(Unlocking& u) {
    FileServices& files = u.c.services.files;
    if (!failed(files.rename(u.names.plainPath(), u.finalPath()))) return true;
    if (!u.replacesPlainName || failed(files.removeFile(u.finalPath()))) return false;
    return !failed(files.rename(u.names.plainPath(), u.finalPath()));
}

// The file is back: the ".(-)" ending goes, and so do the archive, the entry and its record.
UnlockOutcome finishRestore(Unlocking& u) {
    FileServices& files = u.c.services.files;
    UnlockOutcome done = u.outcome(UnlockResult::Unlocked);
    if (u.names.hasNoExtension()) {
        if (!dropNoExtensionEnding(u)) {
            // Listed under a name it does not have, it could never be found again: the safe
            // file and the entry stay.
            files.rename(u.names.unlockArchive(), u.names.safeFile());
            return u.outcome(UnlockResult::NameTaken);
        }
        done.name = u.names.plainName();
    }
    files.removeFile(u.names.unlockArchive());
    // The folder as it now stands must last before the record goes.
    files.syncFolderOf(u.names.plainPath());
    if (failed(u.c.safeList.remove(u.recordNumber))) done.result = UnlockResult::UnlockedButListed;
    return done;
}

// The file did not come back: the safe file gets its name again, and the archiver's end tells
// why.
UnlockOutcome undoRestore(Unlocking& u, const ArchiverRun& run) {
    u.c.services.files.rename(u.names.unlockArchive(), u.names.safeFile());
    if (!run.exitCode) return u.outcome(UnlockResult::EndUnknown);
    if (*run.exitCode == exitCodeOf(ArchiverExit::DamagedArchive) ||
        *run.exitCode == exitCodeOf(ArchiverExit::NotASafeFile)) {
        // No password opens it: its entry may leave the list by hand.
        u.c.unopenable.add(u.names.safeFile());
    }
    if (*run.exitCode == exitCodeOf(ArchiverExit::DamagedArchive)) {
        return u.outcome(UnlockResult::Damaged, run.exitCode);
    }
    if (*run.exitCode != exitCodeOf(ArchiverExit::Ok) &&
        *run.exitCode != exitCodeOf(ArchiverExit::WrongPassword)) {
        return u.outcome(UnlockResult::ArchiverFailed, run.exitCode);
    }
    return u.outcome(UnlockResult::WrongPassword, run.exitCode);
}

// Starts the extract and waits for it; how it ended.
UnlockOutcome extract(Unlocking& u, const std::optional<FileIdentity>& before) {
    SafeContext& c = u.c;
    c.window.setCaption(kBusyCaption);
    if (!prepareArchive(u)) {
        c.window.setCaption(c.state.WindowTitle);
        // A safe file that stands could not be renamed: something has its archive's name.
        bool taken = c.services.files.fileExists(u.names.safeFile()) &&
                     c.services.files.fileExists(u.names.unlockArchive());
        return u.outcome(taken ? UnlockResult::ArchiveNameTaken : UnlockResult::SafeFileMissing);
    }
    bool started = c.archiver.StartArchiver(ArchiverKind::Extract, u.request.password.text(),
                                            u.names.unlockArchive());
    // An archiver found elsewhere may run even so: its window is waited for all the same.
    c.archiver.WaitForArchiver();
    c.window.setCaption(c.state.WindowTitle);
    if (!started) {
        c.services.files.rename(u.names.unlockArchive(), u.names.safeFile());
        return u.outcome(UnlockResult::ArchiverMissing);
    }
    c.services.clock.sleep(kSettleTime);
    ArchiverRun run = c.archiver.judgeRun(u.names.plainPath(), before);
    return run.end == ArchiverEnd::Done ? finishRestore(u) : undoRestore(u, run);
}

}  // namespace

UnlockOutcome UnlockFile(const UnlockRequest& request, SafeContext& c) {
    if (request.password.empty()) return refusedOutcome(UnlockResult::NoPassword, request.name);
    HourglassGuard hourglass(c.services.pointer);
    const SafeRecord record = c.safeList.find(request.name);
    auto names = SafeFileNames::ofRecord(record.value, request.name);
    if (!record.found() || !names) return refusedOutcome(UnlockResult::NoRecord, request.name);
    Unlocking u{request, c, *names, NthField(record.value, ',', 1), record.key};

    auto standing = c.services.files.lookupName(u.storedPath);
    if (!standing.ok()) return u.outcome(UnlockResult::DriveNotReady);
    std::optional<FileIdentity> before;
    if (!mayRestoreOver(u, standing.value, before) || !mayTakePlainName(u)) {
        return u.outcome(UnlockResult::OverwriteDeclined);
    }
    return extract(u, before);
}

}  // namespace brennik
