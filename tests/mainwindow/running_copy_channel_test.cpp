// The running copy's door: a later start of this user brings it forward; another user's
// request, even where the folder would let it in, is not taken.
#include "platform/qt/running_copy_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <atomic>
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

TEST(RunningCopyChannelTest, ALaterStartOfThisUserBringsTheRunningCopyForward) {
    testing::TempFolder folder;
    const std::string socket = folder.at("brennik.socket");
    // An ordinary file already stands at the socket's path, so the channel has to clear it away
    // before it can listen there.
    testing::writeTextFile(socket, "a socket a crashed run left");
    RunningCopyChannel channel(socket);
    ASSERT_TRUE(channel.listening());
    // Set on the asking thread and read on this one, hence atomic.
    std::atomic<bool> answered = false;
    EXPECT_EQ(requestsWithin(channel,
                             [&] {
                                 // The asking start waits for the answer: it runs on a thread of
                                 // its own here, as in a process of its own.
                                 std::thread start(
                                     [&] { answered = askRunningCopyToComeForward(socket); });
                                 while (!answered) QCoreApplication::processEvents();
                                 // The join comes before start goes out of scope, as destroying a
                                 // thread that is still joinable ends the program.
                                 start.join();
                             }),
              1);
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
