#include "safe/unlock_file.h"

#include <optional>

#include "common/nth_field.h"
#include "common/number_text.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kLastRecordKey = 10000;
constexpr int kSettleTime = 500;

// The paths an unlock works with, from the record and the entry's own name.
struct UnlockPaths {
    std::string storedPath;  // the plain file's path when it was locked
    std::string folderPart;  // its folder, ending in "\"
    std::string archive;     // the safe file under its archive name
    std::string safeFile;
    std::string drive;  // "C:"
};

// The folder part comes from the stored path less the entry's name, so that dots in folder
// names do not matter; false when the record does not end with the name it lists.
bool deriveUnlockPaths(const std::string& record, const std::string& name, UnlockPaths& paths) {
    paths.storedPath = NthField(record, ',', 1);
    const std::string& stored = paths.storedPath;
    std::string base = NthField(name, '.', 1);
    if (base.empty() || stored.size() <= name.size() ||
        stored.compare(stored.size() - name.size(), name.size(), name) != 0) {
        return false;
    }
    paths.folderPart = stored.substr(0, stored.size() - name.size());
    if (paths.folderPart.back() != '\\') return false;
    // Records of older runs may end their folder in two separators.
    while (paths.folderPart.size() > 3 && paths.folderPart.ends_with("\\\\")) {
        paths.folderPart.pop_back();
    }
    paths.archive = paths.folderPart + base + ".ZIP";
    paths.safeFile = paths.folderPart + SafeStem(name) + ".SAFE";
    paths.drive = NthField(stored, '\\', 1);
    return true;
}

const char* const kMessageD =
    "   Warning!\rSecond attempt failed.\r\rThis program will now shut down.";
const char* const kMessageE =
    "   Warning!\rIncorrect Password!\r\rThis program will shut down if\r"
    "a second attempt also fails!";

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

void UnlockFile(SafeContext& c) {
    AppState& s = c.state;
    c.window.unloadPasswordDialog();
    if (s.Password.empty()) return;
    HourglassGuard hourglass(c.services.pointer);

    std::string record;
    const int recordNumber = findSafeRecord(c.services.settings, s.SelectedName, record);
    UnlockPaths paths;
    if (recordNumber == 0 || !deriveUnlockPaths(record, s.SelectedName, paths)) {
        hourglass.release();
        c.services.messages.show("The safe list holds no usable record for " + s.SelectedName +
                                     ".\rNo file was changed.",
                                 MessageExclamation, c.window.caption());
        return;
    }

    auto standing = c.services.files.lookupName(paths.storedPath);
    if (!standing.ok()) {
        hourglass.release();
        c.services.messages.show("Drive for " + paths.storedPath + "\ris not ready or available.",
                                 MessageExclamation, c.window.caption());
        return;
    }
    std::optional<FileIdentity> identityBefore;
    if (standing.value.size() == s.SelectedName.size()) {
        if (c.services.messages.show(paths.storedPath + "\r already exists!  OVERWRITE?",
                                     MessageExclamationYesNo, c.window.caption()) == AnswerNo) {
            hourglass.release();
            return;
        }
        auto before = c.services.files.identity(paths.storedPath);
        if (before.ok()) identityBefore = before.value;
    }

    c.window.setCaption(kBusyCaption);
    if (failed(c.services.files.rename(paths.safeFile, paths.archive))) {
        hourglass.release();
        c.window.setCaption(s.WindowTitle);
        c.services.messages.show(paths.safeFile + "\rHas been moved or deleted.", MessageCritical,
                                 c.window.caption());
        return;
    }
    s.CurrentFolder = paths.folderPart;
    if (!paths.drive.empty()) c.services.files.changeDrive(paths.drive[0]);
    c.services.files.changeFolder(paths.folderPart);
    bool started = c.archiver.StartArchiver(ArchiverKind::Extract, s.Password, paths.archive);
    // An archiver found elsewhere may run even so: its window is waited for all the same.
    c.archiver.WaitForArchiver();
    c.window.setCaption(s.WindowTitle);
    if (!started) {
        // No archiver is no wrong password: the safe file goes back and nothing is counted.
        c.services.files.rename(paths.archive, paths.safeFile);
        hourglass.release();
        c.archiver.ReportMissingArchiver(c.window);
        return;
    }
    c.services.clock.sleep(kSettleTime);

    const std::string restored = paths.folderPart + s.SelectedName;
    // After Yes to the overwrite question only a file that the archiver wrote anew counts.
    auto after = c.services.files.identity(restored);
    bool restoredNow = after.ok() && (!identityBefore || after.value != *identityBefore);
    if (restoredNow) {
        s.FailedAttempts = 0;
        if (extensionOf(s.SelectedName) == "(-)") {
            std::string shortName = NthField(s.SelectedName, '.', 1);
            c.services.files.rename(restored, paths.folderPart + shortName);
            s.SelectedName = shortName;
        }
        c.window.removeSafeListEntry(recordNumber);
        c.services.files.removeFile(paths.archive);
        c.window.moveBrowserTo(paths.drive, paths.folderPart);
        int count = c.window.safeListCount();
        c.services.settings.removeSafeListRecord(recordNumber, recordNumber == count);
        return;
    }

    c.services.files.rename(paths.archive, paths.safeFile);
    hourglass.release();
    // A damaged safe file or a full disk is no wrong password: said as it is, and not counted.
    std::optional<int> exitCode = c.archiver.archiverExitCode();
    if (exitCode == exitCodeOf(ArchiverExit::DamagedArchive)) {
        c.services.messages.show(paths.safeFile + "\ris damaged: " + s.SelectedName +
                                     " cannot be restored from it.\rThe safe file is kept as it "
                                     "is; no failed attempt was counted.",
                                 MessageExclamation, c.window.caption());
        return;
    }
    if (exitCode && *exitCode != exitCodeOf(ArchiverExit::Ok) &&
        *exitCode != exitCodeOf(ArchiverExit::WrongPassword)) {
        c.services.messages.show("The archiver could not unpack " + s.SelectedName + " (" +
                                     archiverEndText(exitCode) + ").\r" + paths.safeFile +
                                     " is kept as it was.",
                                 MessageExclamation, c.window.caption());
        return;
    }
    if (s.FailedAttempts == 1) {
        c.services.messages.show(kMessageD, MessageCritical, c.window.caption());
        c.services.sound.play("goodbye.wav", PlayMode::ToTheEnd);
        c.services.end.endAtOnce();
        return;
    }
    c.services.sound.play("alarm.wav", PlayMode::ReturnAtOnce);
    c.services.messages.show(kMessageE, MessageExclamation, c.window.caption());
    s.FailedAttempts += 1;
}

}  // namespace brennik
