/*
 * Gets a desktop shortcut through shell calls alone: the target is added to the recent documents,
 * and the link expected in the Recent folder is moved to the desktop and renamed. run looks up
 * both folders and hands them to placeShortcut, while StepText carries the step reached into the
 * one failure message.
 */
#include "shortcut/shortcut_maker.h"

#include "platform/basics/text.h"
#include "platform/files/host_path.h"

namespace brennik {

namespace {

constexpr int kShellWait = 1500;
constexpr std::size_t kPathBuffer = 260;

std::string trimmed(const std::string& text) {
    // The qualified name is needed: inside this namespace a bare trimmed would find only this
    // one-argument function.
    return std::string(brennik::trimmed(text, " ", " "));
}

// A list for the file-operation record: the entry, then the two NUL characters that end it.
std::string listOf(const std::string& entry) { return entry + std::string(2, '\0'); }

}  // namespace

ShortcutMaker::ShortcutMaker(ShortcutServices& services, std::string ownFolder)
    : ShortcutTarget(std::move(ownFolder) + "\\brennik.exe"),
      ShortcutTitle("Brennik"),
      services_(services) {}

// Failure comes in two forms: an error when a call itself fails, and an empty path with no error
// when the shell answers that it has no such folder or path. A caller has to check both.
Result<std::string> ShortcutMaker::SpecialFolderPath(int folder) {
    ItemList list;
    auto located = services_.shell.specialFolderLocation(folder, list);
    if (!located.ok()) return {"", located.error};
    if (located.value != 0) return {"", ErrorNumber::None};
    std::string path;
    auto named = services_.shell.pathFromItemList(list, kPathBuffer, path);
    if (!named.ok()) return {"", named.error};
    if (!named.value) return {"", ErrorNumber::None};
    return {path + "\\", ErrorNumber::None};
}

bool ShortcutMaker::run() {
    HourglassGuard hourglass(services_.pointer);
    const std::string target = trimmed(ShortcutTarget);
    const std::string linkName = trimmed(ShortcutTitle) + ".lnk";

    auto recent = SpecialFolderPath(CSIDL_RECENT);
    auto desktop = recent.ok() ? SpecialFolderPath(CSIDL_DESKTOPDIRECTORY) : recent;
    ErrorNumber failure = !recent.ok() ? recent.error : desktop.error;
    bool located = false;
    if (!failed(failure)) {
        // Set before the paths are checked, so that an empty one, which carries no error of its
        // own, is still explained in the message.
        StepText = "Error retrieving folder location.";
        located = !recent.value.empty() && !desktop.value.empty();
        if (located) failure = placeShortcut(target, linkName, recent.value, desktop.value);
    }
    // A folder that could not be found or made is said too: no run ends without a shortcut
    // and without a word.
    if (failed(failure) || !located) {
        services_.messages.show("Error creating desktop shortcut. " + StepText, MessageExclamation,
                                "Create Shortcut");
        return false;
    }
    return true;
}

ErrorNumber ShortcutMaker::placeShortcut(const std::string& target, const std::string& linkName,
                                         const std::string& recent, const std::string& desktop) {
    StepText = "Error adding shortcut to the Recent File list.";
    auto added = services_.shell.addToRecentDocuments(target);
    if (!added.ok()) return added.error;
    // The shell writes the link, not this code; the pause gives it time to appear before the move
    // looks for it.
    services_.clock.sleep(kShellWait);
    if (added.value == 0) return ErrorNumber::None;

    std::string fileName = windowsBaseName(target);
    // With fileName "brennik.exe" the link moved is brennik.exe.lnk. Both folders already end in
    // "\", so names are simply appended.
    FileOperation move{FO_MOVE, listOf(recent + fileName + ".lnk"), listOf(desktop), FOF_SILENT};
    StepText = "Error creating desktop shortcut.";
    auto moved = services_.shell.fileOperation(move);
    if (!moved.ok()) return moved.error;
    services_.clock.sleep(kShellWait);
    if (moved.value != 0) return ErrorNumber::None;

    // If the desktop already has a link of the final name, FOF_RENAMEONCOLLISION has the shell
    // pick another name instead of replacing it.
    FileOperation rename{FO_RENAME, listOf(desktop + fileName + ".lnk"), listOf(desktop + linkName),
                         FOF_SILENT | FOF_RENAMEONCOLLISION};
    StepText = "Error renaming desktop shortcut.";
    auto renamed = services_.shell.fileOperation(rename);
    if (!renamed.ok()) return renamed.error;

    StepText = "";
    // CSIDL_DESKTOP is the root of the shell's namespace; CSIDL_DESKTOPDIRECTORY, the target of
    // the move, is the folder on disk.
    ItemList desktopList;
    auto located = services_.shell.specialFolderLocation(CSIDL_DESKTOP, desktopList);
    if (!located.ok()) return located.error;
    return services_.shell.notifyChange(desktopList).error;
}

}  // namespace brennik
