#include "mainwindow/main_window.h"
#include "platform/files/path_mapper.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

// The folder and the name of a full Windows path.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    std::string folder = path.substr(0, slash);
    // A drive's root keeps its backslash, as the browser writes it.
    if (folder.size() == 2) folder += '\\';
    return {folder, path.substr(slash + 1)};
}

}  // namespace

// A file dropped from another program is locked as one dropped from the file list: the same
// checks and messages, in the file's own folder.
void MainWindow::onOutsideDrop(const OutsideDrop& drop) {
    if (operationRunning_ || password_.window()) return;
    auto refuse = [&](const std::string& text) {
        services_.messages.show(text, MessageExclamation, caption());
    };
    switch (drop.kind) {
        case OutsideDropKind::SeveralFiles:
            return refuse("Drop one file at a time on the safe.");
        case OutsideDropKind::RemoteFile:
            return refuse(drop.shown +
                          "\ris not on this computer. Only files on its drives can "
                          "be locked.");
        case OutsideDropKind::NoFile:
            return refuse("Only a file can be dropped on the safe.");
        case OutsideDropKind::OneLocalFile:
            break;
    }
    auto path = services_.files.paths().toWindows(drop.hostPath);
    if (!path.ok()) return refuse(drop.hostPath + "\ris on none of Brennik's drives.");
    auto [folder, name] = splitPath(path.value);
    auto attributes = services_.files.attributes(path.value);
    if (!attributes.ok()) return refuse(path.value + "\rcannot be found.");
    if (attributes.value & AttributeFolder) {
        return refuse(name + " is a folder. Only single files can be locked.");
    }
    if (!PathMapper::isShowable(name) || (attributes.value & AttributeHidden)) {
        return refuse(name +
                      " is a hidden file or has a name that Brennik cannot show. It "
                      "cannot be locked.");
    }
    if (pickPlainFile(folder, name)) onDropOnSafe();
}

}  // namespace brennik
