#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "platform/qt/session_end.h"

namespace brennik {

namespace {

// The handler may only write a byte; the window thread reads it.
int signalPipe[2] = {-1, -1};

void noteSignal(int) {
    // The code the signal interrupted may be about to read errno.
    int saved = errno;
    char byte = 1;
    // A full pipe holds a byte already: the window thread will see the signal.
    ssize_t written = ::write(signalPipe[0], &byte, 1);
    static_cast<void>(written);
    errno = saved;
}

void handle(int number) {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

void restoreDefault(int number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

}  // namespace

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatcher::readSignal);
        handle(SIGTERM);
        handle(SIGHUP);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit endRequested(); });
    }
}

SessionEndWatcher::~SessionEndWatcher() {
    restoreDefault(SIGTERM);
    restoreDefault(SIGHUP);
    for (int& end : signalPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void SessionEndWatcher::readSignal() {
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) emit endRequested();
}

}  // namespace brennik
