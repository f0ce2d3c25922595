#include "safe/lock_file.h"

#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kSettleTime = 400;

std::string inUseMessage(const std::string& name) {
    return name + " is in use.\rClose " + name +
           " in the\rapplication where you have been\rusing it and try encrypting again.";
}

}  // namespace

void LockFile(SafeContext& c) {
    AppState& s = c.state;
    c.window.unloadPasswordDialog();
    if (s.Password.empty()) return;

    const std::string separator = Separator(s.CurrentFolder);
    const bool noExtension = ExtensionOf(s.SelectedName).empty();
    const std::string name = noExtension ? s.SelectedName + kNoExtensionEnding : s.SelectedName;
    // A record that would not read back as written could never be unlocked: refused before
    // anything changes.
    std::string problem = RecordProblem(s.CurrentFolder + separator + name, name);
    if (!problem.empty()) {
        c.services.messages.show(s.SelectedName + " cannot be locked:\r" + problem,
                                 MessageExclamation, c.window.caption());
        return;
    }

    HourglassGuard hourglass(c.services.pointer);
    if (noExtension) {
        c.services.files.rename(s.CurrentFolder + separator + s.SelectedName,
                                s.CurrentFolder + separator + name);
        s.SelectedName = name;
    }
    const std::string plainPath = s.CurrentFolder + separator + s.SelectedName;
    const std::string stemPath = s.CurrentFolder + separator + SafeStem(s.SelectedName);
    const std::string archivePath = stemPath + ".ZIP";
    const std::string safePath = stemPath + ".SAFE";

    if (!c.archiver.StartArchiver(ArchiverKind::Add, s.Password, stemPath, plainPath)) {
        c.archiver.ReportMissingArchiver(c.window);
        return;
    }
    c.window.setCaption(kBusyCaption);
    c.archiver.WaitForArchiver();
    c.window.appendSafeListEntry(s.SelectedName);
    c.services.clock.sleep(kSettleTime);

    bool renamed = !failed(c.services.files.rename(archivePath, safePath));
    auto plain = c.services.files.lookupName(plainPath);
    auto safe = c.services.files.lookupName(safePath);
    c.window.setCaption(s.WindowTitle);
    bool bothThere = plain.ok() && safe.ok() && !plain.value.empty() && !safe.value.empty();
    bool deleted = renamed && bothThere && !failed(c.services.files.removeFile(plainPath));

    if (!deleted) {
        hourglass.release();
        c.services.messages.show(inUseMessage(s.SelectedName), MessageExclamation,
                                 c.window.caption());
        // The new safe file goes only while the plain file still stands: otherwise it holds the
        // only copy of the file.
        if (renamed && c.services.files.fileExists(plainPath))
            c.services.files.removeFile(safePath);
        // The list mirrors [FILES], which gained no record.
        c.window.removeSafeListEntry(c.window.safeListCount() - 1);
        return;
    }
    c.services.settings.WriteSetting(kFiles, SafeListKey(c.window.safeListCount()),
                                     SafeRecord(plainPath, s.SelectedName));
    hourglass.release();
    c.window.refreshFileList();
}

}  // namespace brennik
