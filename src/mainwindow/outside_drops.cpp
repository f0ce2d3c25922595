#include "mainwindow/main_window.h"
#include "platform/files/host_path.h"
#include "platform/files/path_mapper.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

// The folder of a full Windows path, as the browser writes it: a drive's root keeps its
// backslash.
std::string folderOf(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('\\'));
    return folder.size() == 2 ? folder + '\\' : folder;
}

}  // namespace

// A file dropped from another program is locked as one dropped from the file list: the same
// checks and messages, in the file's own folder.
void MainWindow::onOutsideDrop(const OutsideDrop& drop) {
    if (operationRunning_ || password_.window()) return;
    switch (drop.kind) {
        case OutsideDropKind::SeveralFiles:
            return warn("Drop one file at a time on the safe.");
        case OutsideDropKind::RemoteFile:
            return warn(drop.shown +
                        "\ris not on this computer. Only files on its drives can "
                        "be locked.");
        case OutsideDropKind::NoFile:
            return warn("Only a file can be dropped on the safe.");
        case OutsideDropKind::OneLocalFile:
            break;
    }
    auto path = services_.files.paths().toWindows(drop.hostPath);
    if (!path.ok()) return warn(drop.hostPath + "\ris on none of Brennik's drives.");
    const std::string folder = folderOf(path.value);
    const std::string name = windowsBaseName(path.value);
    auto attributes = services_.files.attributes(path.value);
    if (!attributes.ok()) return warn(path.value + "\rcannot be found.");
    if (attributes.value & AttributeFolder) {
        return warn(name + " is a folder. Only single files can be locked.");
    }
    if (!PathMapper::isShowable(name) || (attributes.value & AttributeHidden)) {
        return warn(name +
                    " is a hidden file or has a name that Brennik cannot show. It "
                    "cannot be locked.");
    }
    if (pickPlainFile(folder, name)) onDropOnSafe();
}

}  // namespace brennik
