#include "mainwindow/main_program.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <iostream>
#include <string>
#include <vector>

#include "mainwindow/command_line.h"

#include "mainwindow/host_services.h"
#include "mainwindow/main_window.h"
#include "platform/basics/memory.h"
#include "platform/processes/secrets.h"
#include "platform/qt/running_copy_channel.h"
#include "platform/qt/session_end.h"
#include "platform/qt/window_system.h"

namespace brennik {

int runMainProgram(int argc, char** argv) {
    // What GNU programs answer, before any window or display is needed.
    const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.kind) {
        case CommandKind::Help:
            std::cout << helpText();
            return 0;
        case CommandKind::Version:
            std::cout << versionText();
            return 0;
        case CommandKind::Usage:
            std::cerr << "brennik: " << command.problem << "\nTry 'brennik --help'.\n";
            return kUsageExit;
        case CommandKind::Window:
        case CommandKind::File:
            break;
    }
    // The password dialog's text passes through this process: no core dump keeps it.
    keepSecretsInProcess();
    returnLargeBuffersWhenFreed();
    preferX11WhereAvailable();
    nameTheProgram("Brennik");
    // The command line is ours alone: Qt's own options are not taken from it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QGuiApplication::setDesktopFileName("brennik");
    useDesignFont();

    HostServices host(QCoreApplication::applicationDirPath().toStdString());
    const std::string file = command.kind == CommandKind::File
                                 ? QDir::cleanPath(QDir::current().absoluteFilePath(
                                                       QString::fromStdString(command.file)))
                                       .toStdString()
                                 : std::string();
    // A start with a file while a copy runs hands the file over and is done.
    if (!file.empty() && host.facts().anotherCopyRunning &&
        handFileToRunningCopy(host.channelPath(), file)) {
        return 0;
    }
    AppState state;
    MainWindow window(state, host.services());
    host.setMainWindow(&window);
    if (!window.load(host.facts())) return 0;
    RunningCopyChannel channel(host.channelPath());
    if (channel.listening()) host.listensOnChannel();
    QObject::connect(&channel, &RunningCopyChannel::comeForwardRequested, &window,
                     &MainWindow::comeForward);
    QObject::connect(&channel, &RunningCopyChannel::fileHandedOver, &window,
                     &MainWindow::takeHandedFile);
    SessionEndWatcher sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatcher::endRequested, &window,
                     &MainWindow::endSession);
    window.show();
    if (!file.empty()) {
        QTimer::singleShot(0, &window, [&window, file] { window.takeCommandLineFile(file); });
    }
    return app.exec();
}

}  // namespace brennik
