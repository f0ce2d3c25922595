// The command line, as GNU programs read theirs, and a file named on it taken as a drop.
#include "mainwindow/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>

#include "main_window_fixture.h"
#include "safe/safe_names.h"
#include "support/wait_until.h"

namespace brennik {
namespace {

using testing::child;

// Each row holds an argument list without the program name and the three parts of the result
// expected from it. An empty list asks for the window, while a list with one empty string is a
// usage error, so the two must not be confused. After "--" a name may begin with a dash, and in
// the "-h", "x" row the help switch wins over the argument behind it.
TEST(CommandLineTest, ReadsEachFormAndRefusesTheRest) {
    const struct {
        std::vector<std::string> arguments;
        CommandKind kind;
        const char* file;
        const char* problem;
    } cases[] = {
        {{}, CommandKind::Window, "", ""},
        {{"report.doc"}, CommandKind::File, "report.doc", ""},
        {{"--", "-odd name"}, CommandKind::File, "-odd name", ""},
        {{"-"}, CommandKind::File, "-", ""},
        {{"--help"}, CommandKind::Help, "", ""},
        {{"-h", "x"}, CommandKind::Help, "", ""},
        {{"--version"}, CommandKind::Version, "", ""},
        {{"-x"}, CommandKind::Usage, "", "unknown option '-x'"},
        {{"--platform", "offscreen"}, CommandKind::Usage, "", "unknown option '--platform'"},
        {{"a.doc", "b.doc"}, CommandKind::Usage, "", "one file at a time"},
        {{""}, CommandKind::Usage, "", "an empty file name"},
    };
    for (const auto& c : cases) {
        CommandLine line = parseCommandLine(c.arguments);
        // The label names the failing row by its first argument; the empty list has no element 0,
        // so it gets a word of its own.
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(line.kind, c.kind) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
        EXPECT_EQ(line.problem, c.problem) << shown;
    }
    EXPECT_NE(helpText().find("Usage: brennik [FILE]"), std::string::npos);
    // rfind with start position 0 can match at the beginning alone, so this checks that the text
    // starts with the program's name.
    EXPECT_EQ(versionText().rfind("brennik ", 0), 0u);
}

class CommandLineFileTest : public testing::MainWindowTest {
  protected:
    // Puts one plain file and one safe file on C: and lists the safe one before the window starts.
    // The list keeps the name x.doc, while the file on disk has a middle dot in place of the last
    // dot and .SAFE at the end. Messages from the start-up are dropped, so a test counts its own
    // alone.
    void startWithTwoFiles() {
        testing::writeTextFile(system.onC("DOCS/report.doc"), "plain");
        testing::writeTextFile(system.onC("DOCS/x" + std::string(kMiddleDot) + "doc.SAFE"), "safe");
        writeSettings(
            "[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\n[FILES]\n"
            "1=C:\\DOCS\\x.doc,x.doc\n");
        start();
        messages.shown.clear();
    }
};

TEST_F(CommandLineFileTest, APlainFileIsLockedAndAListedSafeFileUnlocked) {
    startWithTwoFiles();
    form->takeCommandLineFile(system.onC("DOCS/report.doc"));
    ASSERT_NE(password().window(), nullptr);
    EXPECT_EQ(password().window()->pick(), Pick::PlainFile);
    EXPECT_EQ(state.SelectedName, "report.doc");
    EXPECT_EQ(state.CurrentFolder, "C:\\") << "the browser stays where it was";
    password().unload();

    // By another name of the same file too.
    std::filesystem::create_symlink(system.onC("DOCS"), system.onC("via"));
    form->takeCommandLineFile(system.onC("via/x" + std::string(kMiddleDot) + "doc.SAFE"));
    ASSERT_NE(password().window(), nullptr);
    EXPECT_EQ(password().window()->pick(), Pick::SafeListEntry);
    EXPECT_EQ(state.SelectedName, "x.doc");
    EXPECT_TRUE(messages.shown.empty());
}

// A file a later start hands over while the dialog asks for another password is refused with a
// message, not kept for later; the dialog keeps its pick.
TEST_F(CommandLineFileTest, AFileHandedOverWhileTheDialogIsOpenIsRefusedWithAMessage) {
    startWithTwoFiles();
    testing::writeTextFile(system.onC("DOCS/other.doc"), "other");
    form->takeHandedFile(system.onC("DOCS/report.doc"));
    ASSERT_NE(password().window(), nullptr);
    form->takeHandedFile(system.onC("DOCS/other.doc"));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is asking for the password of report.doc"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("other.doc"), std::string::npos);
    EXPECT_EQ(state.SelectedName, "report.doc");
}

// A file handed over while a message box waits for its answer waits too: its dialog opens once
// the box is answered, not behind it.
TEST_F(CommandLineFileTest, AFileHandedOverWhileAMessageIsOpenWaitsForItsAnswer) {
    startWithTwoFiles();
    testing::makeFolder(system.onC("Drop"));
    bool dialogBehindTheBox = true;
    messages.whileNextIsShown([&] {
        form->takeHandedFile(system.onC("DOCS/report.doc"));
        dialogBehindTheBox = password().window() != nullptr;
    });
    form->takeHandedFile(system.onC("Drop"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is a folder"), std::string::npos);
    EXPECT_FALSE(dialogBehindTheBox) << "the dialog opened while the box was open";
    EXPECT_TRUE(testing::waitUntil([&] { return password().window() != nullptr; }));
    EXPECT_EQ(state.SelectedName, "report.doc");
    EXPECT_EQ(messages.shown.size(), 1u);
}

// A hundred hand-overs at once while the dialog asks for a password are said once, with how many
// and which.
TEST_F(CommandLineFileTest, ManyHandOversRefusedAtOnceAreSaidOnce) {
    startWithTwoFiles();
    form->takeHandedFile(system.onC("DOCS/report.doc"));
    ASSERT_NE(password().window(), nullptr);
    for (int i = 0; i < 100; ++i) {
        form->takeHandedFile(system.onC("DOCS/f" + std::to_string(i) + ".doc"));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find("100 files were not taken:"), std::string::npos) << text;
    EXPECT_NE(text.find("f4.doc\rand 95 more."), std::string::npos) << text;
    EXPECT_EQ(text.find("f5.doc"), std::string::npos) << text;
    EXPECT_EQ(state.SelectedName, "report.doc");
}

// A safe file that the list does not know is put on it, after a question, with the record its
// lock made, and unlocked; No leaves the list as it was.
TEST_F(CommandLineFileTest, ASafeFileTheListDoesNotKnowIsAddedOnYesAndUnlocked) {
    startWithTwoFiles();
    const std::string copied = "report" + std::string(kMiddleDot) + "doc.SAFE";
    testing::writeTextFile(system.onC("DOCS/" + copied), "safe");
    messages.answerNext(AnswerNo);
    form->takeCommandLineFile(system.onC("DOCS/" + copied));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].style, MessageQuestionYesNo);
    EXPECT_NE(messages.shown[0].text.find("is not in the safe list"), std::string::npos);
    EXPECT_EQ(settings.ReadSetting("FILES", "2"), "");
    EXPECT_EQ(password().window(), nullptr);

    messages.answerNext(AnswerYes);
    form->takeCommandLineFile(system.onC("DOCS/" + copied));
    EXPECT_EQ(settings.ReadSetting("FILES", "2"), "C:\\DOCS\\report.doc,report.doc");
    ASSERT_NE(password().window(), nullptr);
    EXPECT_EQ(password().window()->pick(), Pick::SafeListEntry);
    EXPECT_EQ(state.SelectedName, "report.doc");
}

TEST_F(CommandLineFileTest, WhatNoDropWouldTakeIsRefusedWithTheDropsMessage) {
    startWithTwoFiles();
    testing::makeFolder(system.onC("DOCS/Sub"));
    ASSERT_EQ(::mkfifo(system.onC("DOCS/pipe").c_str(), 0600), 0);
    testing::writeTextFile(system.onC("DOCS/README.(-)"), "a file of that very name");
    for (const char* name : {"gone.txt", "Sub", "pipe", "README.(-)"}) {
        messages.shown.clear();
        form->takeCommandLineFile(system.onC(std::string("DOCS/") + name));
        EXPECT_EQ(password().window(), nullptr) << name;
        EXPECT_EQ(messages.shown.size(), 1u) << name;
    }
    EXPECT_NE(messages.shown[0].text.find("ends in \".(-)\""), std::string::npos)
        << messages.shown[0].text;
}

}  // namespace
}  // namespace brennik
