#include "safe/archiver_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/fake_services.h"

namespace brennik {
namespace {

class RecordingStarter final : public ProcessStarter {
  public:
    ErrorNumber start(const std::string& line, const std::string* secret) override {
        lines.push_back(line);
        secrets.push_back(secret ? *secret : "<none>");
        return result;
    }
    std::optional<int> lastExitCode(int) override { return 0; }
    std::vector<std::string> lines;
    std::vector<std::string> secrets;
    ErrorNumber result = ErrorNumber::None;
};

class RecordingHelp final : public HelpPages {
  public:
    void ShowHelpPage(const HelpPage& page) override {
        shown.push_back(std::string(page.name) + "|" + page.caption +
                        (page.captionFirst ? "|first" : "|after"));
    }
    std::vector<std::string> shown;
};

class ArchiverRunnerTest : public ::testing::Test, protected testing::FakeServices {
  protected:
    // The members below are built before this body runs, so the runner already holds state and
    // services when the starter and AppFolder are set. It must look them up when it is called, not
    // when it is built.
    ArchiverRunnerTest() {
        useProcesses(starter);
        system.addDrive('z', "/");
        testing::makeFolder(programFolder);
        state.AppFolder = system.files().paths().toWindows(programFolder).value + "\\";
    }
    // Nothing runs this file; that it is there turns the default suffix from k to wR8&.
    void installArchiver(const std::string& content) {
        testing::writeTextFile(programFolder + "/pkzip25", content);
    }

    testing::TempFolder root;
    // Uses root, which must therefore stay declared above it.
    std::string programFolder = root.at("program");
    AppState state;
    RecordingStarter starter;
    ArchiverRunner runner{state, services};
};

TEST_F(ArchiverRunnerTest, CommandLinesArePutTogetherPieceByPiece) {
    installArchiver("a real archiver");
    // The literal is split after \xB7 because d is a hex digit and would be read as part of the
    // escape.
    ASSERT_TRUE(runner.StartArchiver(ArchiverKind::Add, "ABCDefgh",
                                     "C:\\report\xC2\xB7"
                                     "doc",
                                     "C:\\report.doc"));
    ASSERT_TRUE(runner.StartArchiver(ArchiverKind::Extract, "pw", "C:\\DOCS\\report.ZIP"));
    ASSERT_EQ(starter.lines.size(), 2u);
    EXPECT_EQ(starter.lines[0],
              "PKZip25.exe -add -PASSWORD-FD=3 \"C:\\report\xC2\xB7"
              "doc\" "
              "\"C:\\report.doc\"");
    EXPECT_EQ(starter.lines[1], "PKZip25.exe -extract -PASSWORD-FD=3 \"C:\\DOCS\\report.ZIP\"");
    EXPECT_EQ(starter.secrets, (std::vector<std::string>{"ABCDefghwR8&", "pwwR8&"}))
        << "the password goes beside the line, never in it";
}

TEST_F(ArchiverRunnerTest, MissingArchiverTakesTheShortSuffixAndCountsAsNotStarted) {
    EXPECT_FALSE(runner.StartArchiver(ArchiverKind::Add, "pw", "C:\\a\xC2\xB7txt", "C:\\a.txt"));
    ASSERT_EQ(starter.lines.size(), 1u) << "the start is still attempted";
    EXPECT_EQ(starter.lines[0],
              "PKZip25.exe -add -PASSWORD-FD=3 \"C:\\a\xC2\xB7txt\" \"C:\\a.txt\"");
    // The short suffix k follows the password "pw".
    EXPECT_EQ(starter.secrets[0], "pwk");

    installArchiver("archiver");
    // Now the archiver is there but its start fails: the result is false again, so false alone
    // does not tell the two apart.
    starter.result = ErrorNumber::FileNotFound;
    EXPECT_FALSE(runner.StartArchiver(ArchiverKind::Extract, "pw", "C:\\a.ZIP"));
}

TEST_F(ArchiverRunnerTest, SuffixesComeFromTheSettingsWithTheDefaultsOtherwise) {
    EXPECT_EQ(runner.suffixFor(true, 1234), "wR8&");
    // An archiver that is present still gets the short suffix when the second argument is
    // ArchiverBuildLength.
    EXPECT_EQ(runner.suffixFor(true, ArchiverBuildLength), "k");
    EXPECT_EQ(runner.suffixFor(false, 0), "k");
    settings.WriteSetting("OPTIONS", "LONGSUFFIX", "Zz9");
    settings.WriteSetting("OPTIONS", "SHORTSUFFIX", "has blank");
    EXPECT_EQ(runner.suffixFor(true, 1234), "Zz9");
    // A suffix with a blank in it is not taken from the settings; the default k stands in for it.
    EXPECT_EQ(runner.suffixFor(false, 0), "k");
}

TEST_F(ArchiverRunnerTest, APastedPasswordIsHandedOverAsItStandsAndAddsNoArgument) {
    installArchiver("a real archiver");
    // Each value would upset a command line in its own way: a blank splits an argument, a quote
    // ends one and starts another, and a backslash at the end escapes the closing quote.
    for (const std::string password : {"a b", "x\" \"C:\\other", "tail\\"}) {
        ASSERT_TRUE(runner.StartArchiver(ArchiverKind::Extract, password, "C:\\a.ZIP"));
        auto arguments = splitCommandLine(starter.lines.back());
        EXPECT_EQ(arguments, (std::vector<std::string>{"PKZip25.exe", "-extract", "-PASSWORD-FD=3",
                                                       "C:\\a.ZIP"}));
        EXPECT_EQ(starter.secrets.back(), password + "wR8&");
    }
}

TEST_F(ArchiverRunnerTest, WaitEndsAfterTheFirstPauseWithoutAWindow) {
    runner.WaitForArchiver();
    EXPECT_EQ(clock.sleeps, (std::vector<int>{3000}));
}

TEST_F(ArchiverRunnerTest, WaitPollsWhileTheWindowExists) {
    auto window = windows.hold("PKZIP25");
    ASSERT_NE(window, nullptr);
    clock.onSleep = [&](int) {
        // The clock has already noted the current sleep, so the window goes during the fourth one
        // and the next look ends the wait: 3000, then three times 1000.
        if (clock.sleeps.size() == 4) window.reset();
    };
    runner.WaitForArchiver();
    EXPECT_EQ(clock.sleeps, (std::vector<int>{3000, 1000, 1000, 1000}));
}

TEST_F(ArchiverRunnerTest, MissingArchiverReportPutsTheShortcutOnTheDesktopAndShowsThePage) {
    testing::writeTextFile(programFolder + "/getpk.url", "[InternetShortcut]\n");
    testing::makeFolder(system.onC("WINDOWS/DESKTOP"));
    RecordingHelp help;
    runner.ReportMissingArchiver(help, ArchiverKind::Add);
    EXPECT_EQ(testing::readTextFile(system.onC("WINDOWS/DESKTOP/Get PKZip25.url")),
              "[InternetShortcut]\n");
    // The shortcut is on the desktop by now; the page must be shown all the same.
    runner.ReportMissingArchiver(help, ArchiverKind::Extract);
    EXPECT_EQ(help.shown,
              (std::vector<std::string>{"BRK009|Whoopsie!|first", "BRK008|Whoopsie!|first"}))
        << "the page of the operation that could not run";

    // Without the desktop folder the copy has nowhere to go, yet the third page must still appear.
    std::filesystem::remove_all(system.onC("WINDOWS"));
    runner.ReportMissingArchiver(help, ArchiverKind::Add);
    EXPECT_EQ(help.shown.size(), 3u) << "a failed copy is passed over";
}

}  // namespace
}  // namespace brennik
