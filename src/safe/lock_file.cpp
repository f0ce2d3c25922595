#include "safe/lock_file.h"

#include <vector>

#include "safe/lock_refusal.h"
#include "safe/plain_file_removal.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kSettleTime = 400;

LockOutcome outcomeOf(LockResult result, const SafeFileNames& names) {
    return {result, names.name(), "", std::nullopt};
}

// A file without extension is locked under its name with the ".(-)" ending. Whether it has that
// name now.
bool giveNoExtensionEnding(SafeContext& c, const LockRequest& request, const SafeFileNames& names) {
    if (names.name() == request.name) return true;
    return !failed(
        c.services.files.rename(joinPath(request.folder, request.name), names.plainPath()));
}

// The safe file takes the plain file's place: it gets its name, the record goes in, then the
// plain file goes, its bytes overwritten (how, in plainEnd). A step that fails undoes the ones
// before it.
LockResult putSafeFileInPlace(SafeContext& c, const SafeFileNames& names,
                              const Result<FileIdentity>& packed, PlainFileEnd& plainEnd) {
    FileServices& files = c.services.files;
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
        return LockResult::ChangedMeanwhile;
    }
    // The record goes in before the plain file goes: a lock whose record cannot be written
    // would leave a safe file that nothing lists.
    bool recorded = false;
    LockResult failure = LockResult::InUse;
    if (renamed && bothThere) {
        recorded = !failed(c.safeList.add(names.plainPath(), names.name()));
        if (!recorded) failure = LockResult::NotRecorded;
    }
    if (recorded) {
        plainEnd = removePlainFile(
            files, names.plainPath(),
            [&](std::uint64_t done, std::uint64_t total) { c.window.showProgress(done, total); });
        if (plainEnd != PlainFileEnd::Stays) return LockResult::Locked;
    }
    // A record that cannot go keeps its safe file: the entry must name a file that is there.
    if (recorded && failed(c.safeList.remove(c.safeList.lineCount() - 1))) {
        return LockResult::InUseAndListed;
    }
    // The new safe file goes only while the plain file still stands: otherwise it holds the
    // only copy of the file.
    if (renamed && files.fileExists(names.plainPath())) files.removeFile(names.safeFile());
    return failure;
}

// The desktop's pictures of the file go with it: they show what it held.
void forgetThumbnails(SafeContext& c, const std::vector<std::string>& plainPaths) {
    for (const std::string& path : plainPaths) {
        auto host = c.services.files.toHost(path);
        if (host.ok()) c.services.thumbnails.forget(host.value);
    }
}

}  // namespace

LockOutcome LockFile(const LockRequest& request, SafeContext& c) {
    const SafeFileNames names = SafeFileNames::ofFile(request.folder, request.name);
    if (request.password.empty()) return {LockResult::NoPassword, request.name, "", std::nullopt};
    // Refused before anything changes.
    LockCheck check = lockRefusal(c.services, request.folder, request.name);
    if (check.verdict == LockVerdict::Gone) {
        check.message = joinPath(request.folder, request.name) + "\rcannot be found.";
    }
    if (!check.allowed()) {
        return {LockResult::Refused, request.name, check.message, std::nullopt};
    }

    HourglassGuard hourglass(c.services.pointer);
    if (!giveNoExtensionEnding(c, request, names)) {
        return {LockResult::InUse, request.name, "", std::nullopt};
    }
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
    PlainFileEnd plainEnd = PlainFileEnd::Stays;
    LockResult placed = putSafeFileInPlace(c, names, packed, plainEnd);
    c.window.setCaption(c.state.WindowTitle);
    LockOutcome outcome = outcomeOf(placed, names);
    if (placed == LockResult::Locked) {
        outcome.plainFile = plainEnd;
        forgetThumbnails(c, {joinPath(request.folder, request.name), names.plainPath()});
    }
    return outcome;
}

}  // namespace brennik
