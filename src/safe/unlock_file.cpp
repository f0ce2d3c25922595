#include "safe/unlock_file.h"

#include "common/nth_field.h"
#include "common/number_text.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kLastRecordKey = 10000;
constexpr int kSettleTime = 500;

// The unlock's steps share the entry's names and what its record says.
struct Unlocking {
    const UnlockRequest& request;
    SafeContext& c;
    SafeFileNames names;
    std::string storedPath;
    int recordNumber = 0;

    UnlockOutcome outcome(UnlockResult result, std::optional<int> exitCode = {}) const {
        return {result, names.name(), storedPath, names.safeFile(), exitCode,
                names.unlockArchive()};
    }
};

// Whether a file stands where the file would come back that the user lets be written over;
// its identity then, to tell it from the restored file.
bool mayRestoreOver(Unlocking& u, const std::string& standing,
                    std::optional<FileIdentity>& before) {
    if (standing.size() != u.request.name.size()) return true;
    if (u.c.services.messages.show(u.storedPath + "\r already exists!  OVERWRITE?",
                                   MessageExclamationYesNo, u.c.window.caption()) == AnswerNo) {
        return false;
    }
    auto identity = u.c.services.files.identity(u.storedPath);
    if (identity.ok()) before = identity.value;
    return true;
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

// The file is back: the ".(-)" ending goes, and so do the archive, the entry and its record.
UnlockOutcome finishRestore(Unlocking& u) {
    FileServices& files = u.c.services.files;
    UnlockOutcome done = u.outcome(UnlockResult::Unlocked);
    if (u.names.hasNoExtension()) {
        files.rename(u.names.plainPath(), u.names.folder() + u.names.plainName());
        done.name = u.names.plainName();
    }
    u.c.window.removeSafeListEntry(u.recordNumber);
    files.removeFile(u.names.unlockArchive());
    // The folder as it now stands must last before the record goes.
    files.syncFolderOf(u.names.plainPath());
    u.c.window.moveBrowserTo(u.names.drive(), u.names.folder());
    int count = u.c.window.safeListCount();
    u.c.services.settings.removeSafeListRecord(u.recordNumber, u.recordNumber == count);
    return done;
}

// The file did not come back: the safe file gets its name again, and the archiver's end tells
// why.
UnlockOutcome undoRestore(Unlocking& u, const ArchiverRun& run) {
    u.c.services.files.rename(u.names.unlockArchive(), u.names.safeFile());
    if (run.exitCode == exitCodeOf(ArchiverExit::DamagedArchive)) {
        return u.outcome(UnlockResult::Damaged, run.exitCode);
    }
    if (run.exitCode && *run.exitCode != exitCodeOf(ArchiverExit::Ok) &&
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

int findSafeRecord(Settings& settings, const std::string& name, std::string& record) {
    for (int k = 1; k <= kLastRecordKey; ++k) {
        std::string value = settings.ReadSetting(kFiles, numberText(k));
        if (value.empty()) break;
        if (NthField(value, ',', 2) == name) {
            record = value;
            return k;
        }
    }
    record.clear();
    return 0;
}

UnlockOutcome UnlockFile(const UnlockRequest& request, SafeContext& c) {
    if (request.password.empty()) return {UnlockResult::NoPassword, request.name, "", "", {}, ""};
    HourglassGuard hourglass(c.services.pointer);
    std::string record;
    const int recordNumber = findSafeRecord(c.services.settings, request.name, record);
    auto names = SafeFileNames::ofRecord(record, request.name);
    if (recordNumber == 0 || !names) return {UnlockResult::NoRecord, request.name, "", "", {}, ""};
    Unlocking u{request, c, *names, NthField(record, ',', 1), recordNumber};

    auto standing = c.services.files.lookupName(u.storedPath);
    if (!standing.ok()) return u.outcome(UnlockResult::DriveNotReady);
    std::optional<FileIdentity> before;
    if (!mayRestoreOver(u, standing.value, before))
        return u.outcome(UnlockResult::OverwriteDeclined);
    return extract(u, before);
}

}  // namespace brennik
