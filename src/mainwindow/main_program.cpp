#include "mainwindow/main_program.h"

#include <QApplication>

#include "mainwindow/host_services.h"
#include "mainwindow/main_window.h"
#include "platform/processes/secrets.h"
#include "platform/qt/running_copy_channel.h"
#include "platform/qt/session_end.h"
#include "platform/qt/window_system.h"

namespace brennik {

int runMainProgram(int argc, char** argv) {
    // The password dialog's text passes through this process: no core dump keeps it.
    keepSecretsInProcess();
    preferX11WhereAvailable();
    nameTheProgram("Brennik");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName("brennik");
    useDesignFont();

    HostServices host(QCoreApplication::applicationDirPath().toStdString());
    AppState state;
    MainWindow window(state, host.services());
    host.setMainWindow(&window);
    if (!window.load(host.facts())) return 0;
    RunningCopyChannel channel(host.channelPath());
    QObject::connect(&channel, &RunningCopyChannel::comeForwardRequested, &window,
                     &MainWindow::comeForward);
    SessionEndWatcher sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatcher::endRequested, &window,
                     &MainWindow::endSession);
    window.show();
    return app.exec();
}

}  // namespace brennik
