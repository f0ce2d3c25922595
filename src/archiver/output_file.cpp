/*
 * Creates an output through the FileSystem passed in, gives it its final name and clears away
 * leftovers. openOutput hands the pending file to the caller, who fills it before commitOutput
 * names it.
 */
#include "archiver/output_file.h"

#include "platform/basics/process_identity.h"

namespace brennik {

ArchiverOutcome openOutput(FileSystem& fs, const std::string& folder, const std::string& name,
                           TemporaryKind kind, std::unique_ptr<PendingFile>& file) {
    auto pending = fs.createPending(folder, name, archiverTemporaryName(currentProcessId(), kind));
    // On failure the caller's file pointer is left untouched.
    if (!pending.ok()) return outcomeFromError(pending.error, "cannot write in", folder);
    file = std::move(pending.value);
    return ArchiverOutcome::success();
}

ArchiverOutcome commitOutput(FileSystem& fs, PendingFile& file, const std::string& folder,
                             const std::string& target) {
    ErrorNumber error = file.commit();
    if (failed(error)) return outcomeFromError(error, "cannot write", target);
    // The flush comes after the commit because the new name is an entry of the folder, not part of
    // the file.
    error = fs.syncFolder(folder);
    if (failed(error)) {
        ArchiverOutcome outcome = ArchiverOutcome::success();
        outcome.warning = target +
                          " is written whole, but its folder could not be flushed to "
                          "the disk: a power cut now may lose its name";
        return outcome;
    }
    return ArchiverOutcome::success();
}

void removeStaleTemporaries(FileSystem& fs, const std::string& folder) {
    auto listed = fs.listFolder(folder);
    // Best effort: a folder that cannot be listed is left as it is, and the caller is not told.
    if (!listed.ok()) return;
    for (const FolderEntry& entry : listed.value) {
        auto temporary = parseArchiverTemporary(entry.name);
        // This process's own temporaries may still be in use.
        if (temporary && temporary->owner != currentProcessId()) {
            fs.removeAbandonedTemporary(folder + "/" + entry.name);
        }
    }
}

}  // namespace brennik
