#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/basics/process_identity.h"
#include "platform/processes/process_starter.h"
#include "platform/processes/program_end.h"
#include "platform/processes/secrets.h"
#include "platform/processes/window_registry.h"
#include "support/temp_folder.h"

namespace brennik {
namespace {

using testing::TempFolder;

struct SplitCase {
    const char* line;
    std::vector<std::string> arguments;
};

TEST(SplitCommandLineTest, SplitsAsWindowsDoes) {
    const SplitCase cases[] = {
        {"PKZip25.exe -add -PASSWORD=ab \"C:\\My Docs\\a\" \"C:\\b.txt\"",
         {"PKZip25.exe", "-add", "-PASSWORD=ab", "C:\\My Docs\\a", "C:\\b.txt"}},
        {"a\\\\\\\"b \"c d\"", {"a\\\"b", "c d"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"  x   y  ", {"x", "y"}},
        {"\"\"", {""}},
        {"C:\\dir\\", {"C:\\dir\\"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.arguments) << c.line;
    // Quoting and splitting must undo each other, above all for a backslash at the end, a quote
    // inside, and the empty text, which has to survive as an argument of its own.
    for (const std::string text : {"plain", "two words", "q\"uote", "end\\", "a\\\"b", ""}) {
        EXPECT_EQ(splitCommandLine("p " + quoteArgument(text)),
                  (std::vector<std::string>{"p", text}));
    }
}

void writeScript(const std::string& path, const std::string& body) {
    testing::writeTextFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(ProcessStarterTest, StartsTheProgramFromTheProgramFolderWithItsArguments) {
    TempFolder folder;
    testing::makeFolder(folder.at("program"));
    writeScript(folder.at("program/pkzip25"), "printf '%s|' \"$@\" > \"$0.out\"");
    HostProcessStarter starter(folder.at("program"));
    // The script is named pkzip25, so this start works only if the case and the .exe of the
    // command are set aside.
    ASSERT_EQ(starter.start("PKZip25.exe -add \"C:\\My Docs\\x\"", nullptr), ErrorNumber::None);
    // Its end is waited for, so its output is whole.
    ASSERT_EQ(starter.lastExitCode(5000), 0);
    EXPECT_EQ(testing::readTextFile(folder.at("program/pkzip25.out")), "-add|C:\\My Docs\\x|");
    EXPECT_EQ(starter.start("nosuchprogram.exe -x", nullptr), ErrorNumber::FileNotFound);
    EXPECT_EQ(starter.start("", nullptr), ErrorNumber::FileNotFound);
}

// The password's way: a pipe on descriptor 3 that the program reads to its end; nothing of it in
// the arguments or the environment, and no other descriptor of ours is inherited.
TEST(ProcessStarterTest, HandsASecretOverOnDescriptorThreeAlone) {
    TempFolder folder;
    testing::makeFolder(folder.at("program"));
    // cat returns only at the end of the pipe, so the script would hang if a writing end stayed
    // open anywhere. The visible file gathers the arguments and the environment, the two places
    // where the secret must not show.
    writeScript(folder.at("program/pkzip25"),
                "cat <&3 > \"$0.secret\"; ls /proc/self/fd > \"$0.fds\"; "
                "{ printf '%s|' \"$@\"; env; } > \"$0.visible\"");
    HostProcessStarter starter(folder.at("program"));
    // The space, the quote, the line feed and the ampersand have to arrive byte for byte, with no
    // splitting or quoting applied.
    const std::string secret = "pa ss\"wd\nwR8&";
    ASSERT_EQ(starter.start("pkzip25 -extract -PASSWORD-FD=3 C:\\a.ZIP", &secret),
              ErrorNumber::None);
    ASSERT_EQ(starter.lastExitCode(5000), 0);
    EXPECT_EQ(testing::readTextFile(folder.at("program/pkzip25.secret")), secret);
    // ls itself holds one more while it reads the folder.
    std::string fds = testing::readTextFile(folder.at("program/pkzip25.fds"));
    EXPECT_EQ(fds.substr(0, 8), "0\n1\n2\n3\n") << fds;
    EXPECT_EQ(std::count(fds.begin(), fds.end(), '\n'), 5) << fds;
    EXPECT_EQ(testing::readTextFile(folder.at("program/pkzip25.visible")).find("pa ss"),
              std::string::npos);

    // One byte over the limit makes the start fail. The exit code of the earlier program has been
    // told already, so nothing is left to report.
    const std::string tooLong(kLongestHandedSecret + 1, 'x');
    EXPECT_TRUE(failed(starter.start("pkzip25 -extract -PASSWORD-FD=3 C:\\a.ZIP", &tooLong)));
    EXPECT_EQ(starter.lastExitCode(0), std::nullopt) << "nothing was started";
}

// The processors a process may use follow its affinity, as taskset sets it.
TEST(ProcessIdentityTest, UsableProcessorsFollowTheAffinity) {
    EXPECT_GE(usableProcessors(), 1u);
    // The affinity is narrowed in a child, so the tests that follow keep all their processors.
    pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // The present mask is read first, since processor 0 may not be among those allowed. Exit
        // codes 3, 4 and 5 tell a failed read, a failed setting and a wrong count apart.
        if (::sched_getaffinity(0, sizeof one, &one) != 0) ::_exit(3);
        std::size_t first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &one)) ++first;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(4);
        ::_exit(usableProcessors() == 1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

TEST(ProcessStarterTest, KeepsTheExitCodeOfTheProgramStartedLast) {
    testing::TempFolder folder;
    // The sleep keeps the script alive long enough for the query with a wait of 0 to find it
    // running.
    testing::writeTextFile(folder.at("program/ends"), "#!/bin/sh\nsleep 0.2\nexit \"$1\"\n");
    std::filesystem::permissions(folder.at("program/ends"), std::filesystem::perms::owner_all);
    HostProcessStarter starter(folder.at("program"));
    ASSERT_EQ(starter.start("ends 3", nullptr), ErrorNumber::None);
    EXPECT_EQ(starter.lastExitCode(0), std::nullopt) << "it is still running";
    EXPECT_EQ(starter.lastExitCode(10000), 3);
    EXPECT_EQ(starter.lastExitCode(0), std::nullopt) << "told once";
    ASSERT_EQ(starter.start("ends 0", nullptr), ErrorNumber::None);
    EXPECT_EQ(starter.lastExitCode(10000), 0);
    EXPECT_EQ(starter.start("nosuchprogram -x", nullptr), ErrorNumber::FileNotFound);
    EXPECT_EQ(starter.lastExitCode(0), std::nullopt);
}

// A program that a signal ends is told apart from one that gave a code of its own.
TEST(ProcessStarterTest, AProgramEndedByASignalIsToldAsSuch) {
    testing::TempFolder folder;
    testing::writeTextFile(folder.at("program/killed"), "#!/bin/sh\nkill -\"$1\" $$\nsleep 5\n");
    std::filesystem::permissions(folder.at("program/killed"), std::filesystem::perms::owner_all);
    HostProcessStarter starter(folder.at("program"));
    for (int signal : {SIGKILL, SIGTERM, SIGSEGV}) {
        ASSERT_EQ(starter.start("killed " + std::to_string(signal), nullptr), ErrorNumber::None);
        auto code = starter.lastExitCode(10000);
        ASSERT_TRUE(code.has_value()) << signal;
        EXPECT_EQ(signalThatEnded(*code), signal);
    }
    EXPECT_EQ(signalName(SIGKILL), "SIGKILL");
    EXPECT_EQ(signalThatEnded(3), std::nullopt);
    EXPECT_EQ(signalThatEnded(0), std::nullopt);
}

TEST(WindowRegistryTest, FindsWindowsOfOtherProcessesUntilTheyEnd) {
    TempFolder folder;
    WindowRegistry registry(folder.at("windows"));
    // Two pipes keep the processes in step: the child writes to ready once its entry is held, then
    // blocks on release until the parent has done its lookups.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        WindowRegistry own(folder.at("windows"));
        auto entry = own.hold("pkzip25");
        char c = 'r';
        // The child ends at once where the pipes fail: the parent's checks then fail.
        if (::write(ready[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(registry.exists("PKZip25"));
    EXPECT_FALSE(registry.exists("other"));
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    ::waitpid(owner, nullptr, 0);
    // The child left by _exit, so no destructor released its entry. The lookup has to see from the
    // ended process that the window is gone.
    EXPECT_FALSE(registry.exists("pkzip25"));
}

TEST(WindowRegistryTest, CrashedOwnerLeavesAStaleEntryThatLookupsRemove) {
    TempFolder folder;
    WindowRegistry registry(folder.at("windows"));
    pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        WindowRegistry own(folder.at("windows"));
        auto entry = own.hold("pkzip25");
        ::kill(::getpid(), SIGKILL);
    }
    ::waitpid(owner, nullptr, 0);
    // The killed child could not tidy up, so its entry must still lie there. Without this check
    // the test could pass with nothing to remove.
    ASSERT_FALSE(std::filesystem::is_empty(folder.at("windows")));
    EXPECT_FALSE(registry.exists("pkzip25"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.at("windows")));

    auto held = registry.hold("pkzip25");
    EXPECT_TRUE(registry.exists("pkzip25")) << "this process's own window counts too";
    held.reset();
    EXPECT_FALSE(registry.exists("pkzip25"));
}

// A pipe named like an entry is never waited on: the lookup goes past it.
TEST(WindowRegistryTest, APipeAmongTheEntriesIsPassedOver) {
    TempFolder folder;
    WindowRegistry registry(folder.at("windows"));
    auto held = registry.hold("pkzip25");
    // Opening a pipe for reading normally blocks until a writer comes, so a plain open of each
    // entry would hang here.
    ASSERT_EQ(::mkfifo(folder.at("windows/stray.window").c_str(), 0600), 0);
    EXPECT_TRUE(registry.exists("pkzip25"));
    EXPECT_FALSE(registry.exists("other"));
    held.reset();
    EXPECT_FALSE(registry.exists("pkzip25"));
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST(SecretsTest, APasswordHoldingProcessLeavesNoCoreAndWritesOwnerOnly) {
    // The core limit, the dumpable flag and the umask belong to the whole process, so they are
    // changed in a child only.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::umask(022);
        // The umask was 022 just before, so the 077 found below can only come from this call.
        keepSecretsInProcess();
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        // umask() can't be read without being set; the old value is what it returns.
        mode_t mask = ::umask(0);
        bool kept = core.rlim_cur == 0 && ::prctl(PR_GET_DUMPABLE) == 0 && mask == 077;
        std::string secret = "s3cret";
        wipe(secret);
        ::_exit(kept && secret.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A registry folder that is a link to a public folder would carry entries where anyone may fake
// them: nothing is written through it, and nothing found there counts.
TEST(WindowRegistryTest, AFolderThatIsALinkToAPublicFolderIsRefused) {
    TempFolder folder;
    std::filesystem::create_directories(folder.at("public"));
    std::filesystem::permissions(folder.at("public"), std::filesystem::perms::all);
    std::filesystem::create_directory_symlink(folder.at("public"), folder.at("windows"));
    WindowRegistry registry(folder.at("windows"));
    EXPECT_EQ(registry.hold("pkzip25"), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(folder.at("public")));

    WindowRegistry faked(folder.at("public"));
    // Closing the folder for a moment lets a real entry be made in it, with a living owner. Once
    // the folder is public again, a lookup through the link must still not count that entry.
    std::filesystem::permissions(folder.at("public"), std::filesystem::perms::owner_all);
    auto entry = faked.hold("pkzip25");
    ASSERT_NE(entry, nullptr);
    std::filesystem::permissions(folder.at("public"), std::filesystem::perms::all);
    EXPECT_FALSE(registry.exists("pkzip25"));
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// The end at once after a second wrong password runs no destructor: the running copy's socket
// goes with it all the same, and the process ends with 0.
TEST(ProgramEndTest, AnEndAtOnceRemovesTheRunningCopysSocket) {
    GTEST_FLAG_SET(death_test_style, "fast");
    testing::TempFolder folder;
    const std::string socket = folder.at("brennik.socket");
    testing::writeTextFile(socket, "the socket");
    testing::writeTextFile(folder.at("brennik.lock"), "another file");
    ImmediateProgramEnd end;
    end.removeAtEnd(socket);
    EXPECT_EXIT(end.endAtOnce(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(testing::pathExists(socket));
    EXPECT_TRUE(testing::pathExists(folder.at("brennik.lock")));
}

}  // namespace
}  // namespace brennik
