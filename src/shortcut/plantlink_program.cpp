/*
 * Sets up Qt and the platform services, works out the folder the program runs from and hands both
 * to a ShortcutMaker, whose result becomes the exit code, 0 for success and 1 for failure.
 */
#include "shortcut/plantlink_program.h"

#include <QApplication>

#include "platform/desktop/host_shell.h"
#include "platform/host_platform.h"
#include "platform/qt/gui_clock.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/window_system.h"
#include "shortcut/shortcut_maker.h"

namespace brennik {

int runPlantlink(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so a preference must be
    // set before that.
    preferX11WhereAvailable();
    QApplication app(argc, argv);
    useDesignFont();

    HostPlatform host;
    FileServices& files = host.files;
    HostShell shell(files, host.folders.home, host.folders.config, host.folders.system);
    GuiClock clock;
    QtPointer pointer;
    QtMessageBoxes messages;
    ShortcutServices services{shell, clock, pointer, messages};

    auto ownFolder = files.paths().toWindows(QCoreApplication::applicationDirPath().toStdString());
    std::string folder = ownFolder.value;
    // The maker adds "\brennik.exe" itself, so "C:\" has to arrive as "C:".
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    ShortcutMaker maker(services, folder);
    return maker.run() ? 0 : 1;
}

}  // namespace brennik
