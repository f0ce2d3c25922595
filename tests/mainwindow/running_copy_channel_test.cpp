// The running copy's door: a later start of this user brings it forward; another user's
// request, even where the folder would let it in, is not taken.
#include "platform/qt/running_copy_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace brennik {
namespace {

// Counts the signals sent from before ask runs until half a second after it returns. The
// connection is made first, because ask may run the event loop itself and a request taken there
// has to count too.
int requestsWithin(RunningCopyChannel& channel, const std::function<void()>& ask) {
    int requests = 0;
    QObject::connect(&channel, &RunningCopyChannel::comeForwardRequested, [&] { ++requests; });
    ask();
    // The whole 500 ms pass even when a request has already come, so a second signal for the same
    // request would show, and a result of 0 means that nothing came in all that time.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return requests;
}

// A later start asks the running copy to come forward and waits for the answer: it runs on a
// thread of its own here, as in a process of its own, while the copy serves its events.
void askFromAnotherStart(const std::string& socket) {
    std::atomic<bool> done = false;
    std::thread start([&] {
        askRunningCopyToComeForward(socket);
        done = true;
    });
    while (!done) QCoreApplication::processEvents();
    start.join();
}

TEST(RunningCopyChannelTest, ALaterStartOfThisUserBringsTheRunningCopyForward) {
    testing::TempFolder folder;
    const std::string socket = folder.at("brennik.socket");
    testing::writeTextFile(socket, "a socket a crashed run left");
    RunningCopyChannel channel(socket);
    ASSERT_TRUE(channel.listening());
    EXPECT_EQ(requestsWithin(channel, [&] { askFromAnotherStart(socket); }), 1);
    EXPECT_FALSE(askRunningCopyToComeForward(folder.at("nobody.socket")));
}

// A later start with a file hands it over whole, whatever bytes its name holds.
TEST(RunningCopyChannelTest, AFileIsHandedOverByItsWholeName) {
    testing::TempFolder folder;
    const std::string socket = folder.at("brennik.socket");
    RunningCopyChannel channel(socket);
    std::vector<std::string> handed;
    QObject::connect(&channel, &RunningCopyChannel::fileHandedOver,
                     [&](const std::string& path) { handed.push_back(path); });
    // The line break would cut the name in two if the message ended at the first one, and \xC3\xA9
    // is a single letter of two bytes. The space after it also ends the hex escape.
    const std::string name = "/home/u/two\nlines \xC3\xA9 report.doc";
    std::atomic<bool> sent = false;
    std::thread start([&] { sent = handFileToRunningCopy(socket, name); });
    // The sender's return and the signal here may come in either order, so the loop waits for
    // both. After five seconds it gives up and the expectations below report what is missing.
    QElapsedTimer waited;
    waited.start();
    while ((!sent || handed.empty()) && waited.elapsed() < 5000) QCoreApplication::processEvents();
    start.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(handed, std::vector<std::string>{name});
}

TEST(RunningCopyChannelTest, AnotherUsersRequestIsNotTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
    // The folder here and the socket below are opened to everybody, so that file permissions do
    // not keep the other user out and the refusal has to come from the channel itself.
    testing::TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string socket = folder.at("brennik.socket");
    RunningCopyChannel channel(socket);
    ::chmod(socket.c_str(), 0777);
    EXPECT_EQ(requestsWithin(channel,
                             [&] {
                                 // The other user is a child process, because the ids it takes on
                                 // could not be given back and would change the test's own rights.
                                 pid_t child = ::fork();
                                 if (child == 0) {
                                     // The group goes first: once the user id is no longer root's,
                                     // the process may not change its group. The child leaves by
                                     // _exit, so that the test program's own clean-up does not run
                                     // a second time in the copy.
                                     if (::setresgid(65534, 65534, 65534) != 0 ||
                                         ::setresuid(65534, 65534, 65534) != 0) {
                                         ::_exit(3);
                                     }
                                     QLocalSocket peer;
                                     peer.connectToServer(QString::fromStdString(socket));
                                     if (!peer.waitForConnected(2000)) ::_exit(4);
                                     peer.write("come forward\n");
                                     peer.waitForBytesWritten(2000);
                                     // Keeps the connection open until the channel closes it, or
                                     // for a second, so that the request is not lost to an early
                                     // exit.
                                     peer.waitForDisconnected(1000);
                                     ::_exit(0);
                                 }
                                 int status = 0;
                                 // WNOHANG keeps the event loop turning while the child lives. A
                                 // blocking wait would leave its connection unhandled until it had
                                 // gone.
                                 while (::waitpid(child, &status, WNOHANG) == 0) {
                                     QCoreApplication::processEvents();
                                 }
                                 // Exit code 0 shows that the child did connect and write. Without
                                 // this check, 0 requests could also mean that it never reached
                                 // the socket.
                                 EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                                     << "the other user could not connect at all";
                             }),
              0);
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// Opens count connections to the socket in a process of its own, which holds them until it is
// killed; its descriptors are not this process's.
pid_t floodWithConnections(const std::string& socket, int count) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        struct rlimit many {
            static_cast<rlim_t>(count + 64), static_cast<rlim_t>(count + 64)
        };
        ::setrlimit(RLIMIT_NOFILE, &many);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        for (int i = 0; i < count; ++i) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0) ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        char done = 1;
        if (::write(ready[1], &done, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    // The connections wait in the socket's queue until the door takes them: it is served
    // meanwhile.
    ::close(ready[1]);
    ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
    char done = 0;
    QElapsedTimer waited;
    waited.start();
    while (::read(ready[0], &done, 1) != 1 && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ::close(ready[0]);
    if (done == 1) return child;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// More connections than the program may hold descriptors, held open and silent: the door
// holds a few for a few seconds and refuses the rest, the program keeps descriptors for its
// own work, and a later start is taken once the silent ones are closed.
TEST(RunningCopyChannelTest, AFloodOfSilentConnectionsNeverTakesTheProgramsDescriptors) {
    testing::TempFolder folder;
    const std::string socket = folder.at("brennik.socket");
    struct rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    struct rlimit few = {256, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    {
        RunningCopyChannel channel(socket);
        ASSERT_TRUE(channel.listening());
        pid_t flood = floodWithConnections(socket, 400);
        ASSERT_GT(flood, 0);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // What a lock needs: files, pipes for the archiver.
        std::vector<int> opened;
        for (int i = 0; i < 64; ++i) opened.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(std::count(opened.begin(), opened.end(), -1), 0) << "descriptors ran out";
        for (int fd : opened) ::close(fd);

        while (waited.elapsed() < 4500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(requestsWithin(channel, [&] { askFromAnotherStart(socket); }), 1);
        ::kill(flood, SIGKILL);
        ::waitpid(flood, nullptr, 0);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace brennik
