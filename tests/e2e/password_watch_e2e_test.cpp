// Another local user polls every process's arguments and environment while the archiver runs
// as the program starts it: the password must never be seen there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/processes/process_starter.h"
#include "safe/archiver_runner.h"
#include "support/fake_services.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;

const std::string kProgramFolder = BRENNIK_PROGRAM_FOLDER;
const std::string kWatcher = BRENNIK_PROC_WATCHER;
constexpr int kRuns = 100;

// Letters no other test uses: tests run side by side, and a watcher sees them all.
std::string freshWord() {
    std::random_device device;
    std::string word;
    for (int i = 0; i < 8; ++i) word += static_cast<char>('a' + device() % 26);
    return word;
}

// The watcher, as the user nobody where the tests run as root; its input is its stop.
class Watcher {
  public:
    Watcher(const std::string& folder, const std::string& secret, const std::string& marker) {
        // nobody must reach the program: a copy in a folder open to all.
        fs::create_directories(folder);
        fs::permissions(folder,
                        fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
        const std::string program = folder + "/proc_watcher";
        fs::copy_file(kWatcher, program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        asAnotherUser = ::geteuid() == 0;
        // Started straight, with no shell between whose arguments would hold the secret; setpriv
        // becomes the watcher, which does not count itself.
        std::vector<std::string> command;
        if (asAnotherUser) {
            command = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        for (const std::string& argument : {program, secret, marker}) command.push_back(argument);
        std::vector<char*> argv;
        for (std::string& argument : command) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int input[2];
        int output[2];
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stop_ = input[1];
        report_ = output[0];
    }
    // Stops it; what it saw: "secret=<n> marker=<m>".
    std::string stop() {
        char byte = 'x';
        EXPECT_EQ(::write(stop_, &byte, 1), 1);
        ::close(stop_);
        std::string report;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(report_, buffer, sizeof buffer)) > 0) {
            report.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(report_);
        ::waitpid(pid_, nullptr, 0);
        return report;
    }
    bool asAnotherUser = false;

  private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int report_ = -1;
};

std::pair<int, int> counts(const std::string& report) {
    int secret = -1;
    int marker = -1;
    std::sscanf(report.c_str(), "secret=%d marker=%d", &secret, &marker);
    return {secret, marker};
}

class PasswordWatchTest : public ::testing::Test, protected testing::FakeServices {
  protected:
    PasswordWatchTest() {
        useProcesses(processes_);
        system.addDrive('z', "/");
        ::setenv("HOME", system.driveC().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", fs::path(system.folders().system).parent_path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", fs::path(system.folders().runtime).parent_path().c_str(), 1);
        state.AppFolder = system.files().paths().toWindows(kProgramFolder).value + "\\";
        std::mt19937 generator(5);
        std::string content(1 << 20, '\0');
        for (char& c : content) c = static_cast<char>(generator());
        testing::writeTextFile(system.onC("DOCS/" + stem_ + ".bin"), content);
        EXPECT_EQ(::chdir(system.onC("DOCS").c_str()), 0);
    }

    // Locks and unlocks in turn, as the program starts the archiver; every run must work.
    void runTheArchiver(int runs) {
        ArchiverRunner runner(state, services);
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                ASSERT_TRUE(runner.StartArchiver(ArchiverKind::Add, password_, "C:\\DOCS\\" + stem_,
                                                 "C:\\DOCS\\" + stem_ + ".bin"));
                ASSERT_EQ(processes_.lastExitCode(20000), 0) << "add " << i;
                fs::remove(system.onC("DOCS/" + stem_ + ".bin"));
            } else {
                ASSERT_TRUE(runner.StartArchiver(ArchiverKind::Extract, password_,
                                                 "C:\\DOCS\\" + stem_ + ".ZIP"));
                ASSERT_EQ(processes_.lastExitCode(20000), 0) << "extract " << i;
                fs::remove(system.onC("DOCS/" + stem_ + ".ZIP"));
            }
        }
    }

    const std::string password_ = freshWord();
    const std::string stem_ = freshWord();
    HostProcessStarter processes_{kProgramFolder};
    AppState state;
    testing::TempFolder open_;
};

TEST_F(PasswordWatchTest, AnotherUserNeverSeesThePasswordOfAHundredRuns) {
    Watcher watcher(open_.at("watcher"), password_, stem_);
    runTheArchiver(kRuns);
    auto [secret, marker] = counts(watcher.stop());
    EXPECT_EQ(secret, 0) << (watcher.asAnotherUser ? "as nobody" : "as this user");
    // The watcher did look: it saw the archiver's runs.
    EXPECT_GT(marker, 0);
}

// The same watcher sees a password given in the arguments: what the pipe spares.
TEST_F(PasswordWatchTest, TheWatcherSeesAPasswordInTheArguments) {
    Watcher watcher(open_.at("watcher"), password_, stem_);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(processes_.start("pkzip25 -add -PASSWORD=" + password_ + " C:\\DOCS\\" + stem_ +
                                       " C:\\DOCS\\" + stem_ + ".bin",
                                   nullptr),
                  ErrorNumber::None);
        ASSERT_EQ(processes_.lastExitCode(20000), 0);
        fs::remove(system.onC("DOCS/" + stem_ + ".ZIP"));
    }
    auto [secret, marker] = counts(watcher.stop());
    EXPECT_GT(secret, 0);
}

}  // namespace
}  // namespace brennik
