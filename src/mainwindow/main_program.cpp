#include "mainwindow/main_program.h"

#include <QApplication>

#include "mainwindow/main_window.h"
#include "platform/host_platform.h"
#include "platform/instance_lock.h"
#include "platform/process_starter.h"
#include "platform/program_end.h"
#include "platform/qt/gui_clock.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/qt_sound_player.h"
#include "platform/qt/session_end.h"
#include "platform/qt/window_system.h"
#include "platform/window_registry.h"

namespace brennik {

namespace {

// The cues are named without a folder and found in the current folder or the system folder;
// the program folder carries them and they are put into the system folder once, as an
// installer puts them into the Windows folder. A cue the user replaced there stays.
void installCueSounds(FileSystem& fs, const std::string& programFolder,
                      const std::string& systemFolder) {
    for (const char* cue : {"grab.wav", "drop.wav", "alarm.wav", "goodbye.wav"}) {
        std::string target = systemFolder + "/" + cue;
        if (!fs.stat(target).exists) fs.copyFile(programFolder + "/" + cue, target);
    }
}

}  // namespace

int runMainProgram(int argc, char** argv) {
    preferX11WhereAvailable();
    QApplication app(argc, argv);
    useDesignFont();

    HostPlatform host;
    PosixFileSystem& fs = host.fs;
    const SystemFolders& folders = host.folders;
    FileServices& files = host.files;
    std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    installCueSounds(fs, programFolder, folders.system);

    ProfileStore store(fs, folders.system + "/" + std::string(kSettingsFileName));
    Settings settings(store);
    InstanceLock instance(folders.runtime + "/brennik.lock");
    QtMessageBoxes messages;
    QtPointer pointer;
    QtSoundPlayer sound(files, fs, folders.system);
    GuiClock clock;
    ImmediateProgramEnd end;
    HostProcessStarter processes(programFolder);
    WindowRegistry windows(folders.runtime + "/windows");
    ProgramServices services{files, settings, messages,  pointer, sound,
                             clock, end,      processes, windows};
    LaunchFacts facts{programFolder, instance.heldByAnother()};

    AppState state;
    MainWindow window(state, services);
    messages.setMainWindow(&window);
    if (!window.load(facts)) return 0;
    SessionEndWatcher sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatcher::endRequested, &window,
                     &MainWindow::endSession);
    window.show();
    return app.exec();
}

}  // namespace brennik
