#include "safe/plain_file_removal.h"

#include "platform/basics/process_identity.h"

namespace brennik {

namespace {

constexpr std::string_view kWipePrefix = ".brennik-";
constexpr std::string_view kWipeEnding = ".wipe";

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\') + 1);
}

PlainFileEnd endOfOverwrite(const Result<OverwriteReach>& overwrite) {
    if (!overwrite.ok()) return PlainFileEnd::NotOverwritten;
    return overwrite.value == OverwriteReach::InPlace ? PlainFileEnd::Overwritten
                                                      : PlainFileEnd::NotInPlace;
}

}  // namespace

std::string wipeName() {
    return std::string(kWipePrefix) + std::to_string(currentProcessId()) + std::string(kWipeEnding);
}

bool isWipeName(std::string_view name) {
    if (!name.starts_with(kWipePrefix) || !name.ends_with(kWipeEnding)) return false;
    std::string_view digits =
        name.substr(kWipePrefix.size(), name.size() - kWipePrefix.size() - kWipeEnding.size());
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

PlainFileEnd removePlainFile(FileServices& files, const std::string& plainPath,
                             const OverwriteProgress& progress) {
    const std::string hidden = folderOf(plainPath) + wipeName();
    // Under its own name a half-overwritten file would look like the user's after a crash.
    if (failed(files.rename(plainPath, hidden))) {
        return failed(files.removeFile(plainPath)) ? PlainFileEnd::Stays
                                                   : PlainFileEnd::NotOverwritten;
    }
    files.syncFolderOf(hidden);
    PlainFileEnd end = endOfOverwrite(files.overwriteWithZeros(hidden, progress));
    // Once written over in part it never takes its name again: the safe file holds it. A file
    // that cannot be removed now is the next start's to finish.
    if (!failed(files.removeFile(hidden))) files.syncFolderOf(plainPath);
    return end;
}

bool finishPlainFileRemoval(FileServices& files, const std::string& path) {
    files.overwriteWithZeros(path, nullptr);
    if (failed(files.removeFile(path))) return false;
    files.syncFolderOf(path);
    return true;
}

}  // namespace brennik
