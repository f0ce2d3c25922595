#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes/process_starter.h"
#include "safe/lock_file.h"
#include "safe/operation_outcomes.h"
#include "safe/safe_names.h"
#include "safe/unlock_file.h"
#include "support/fake_services.h"

namespace brennik::testing {

// An archiver that does its work at once: an add writes "<stem>.ZIP" holding the password it
// was handed, the file's name and its bytes; an extract writes the file into the current folder
// when the password matches. It can be told to write nothing.
class ScriptedArchiver final : public ProcessStarter {
  public:
    explicit ScriptedArchiver(FileServices& files) : files_(files) {}
    ErrorNumber start(const std::string& line, const std::string* secret) override;
    std::optional<int> lastExitCode(int) override { return exitCode; }

    std::vector<std::string> lines;
    std::vector<std::string> secrets;
    bool writesNothing = false;
    std::optional<int> exitCode = 0;

  private:
    FileServices& files_;
};

// A main window that records what the operations ask of it, answers their questions from the
// scripted message boxes, and follows the safe list's lines in list.
class FakeMainWindow final : public MainWindowView, public SafeListObserver {
  public:
    explicit FakeMainWindow(MessageBoxes& messages) : messages_(messages) {}
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& caption) override {
        caption_ = caption;
        captions.push_back(caption);
    }
    void linesReset(const NameList& lines) override {
        list.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) list.emplace_back(lines[i]);
    }
    void lineAdded(const std::string& line) override { list.push_back(line); }
    void lineRemoved(int position) override { list.erase(list.begin() + position); }
    bool mayOverwrite(const std::string& path) override {
        return messages_.show(overwriteQuestion(path), MessageExclamationYesNo, caption_) !=
               AnswerNo;
    }
    void refreshFileList() override { ++refreshes; }
    void showProgress(std::uint64_t done, std::uint64_t total) override {
        progress.emplace_back(done, total);
    }
    void moveBrowserTo(const std::string& drive, const std::string& folder) override {
        browserMoves.push_back(drive + "|" + folder);
    }
    void unloadPasswordDialog() override { ++unloads; }
    void ShowHelpPage(const HelpPage& page) override {
        helpPages.push_back(std::string(page.name) + "|" + page.caption +
                            (page.captionFirst ? "|first" : ""));
    }

    std::vector<std::string> list{kSafeListHeading};
    std::vector<std::string> captions;
    std::vector<std::string> browserMoves;
    std::vector<std::string> helpPages;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    int refreshes = 0;
    int unloads = 0;
    std::string caption_ = "Brennik";

  private:
    MessageBoxes& messages_;
};

class SafeTest : public ::testing::Test, protected FakeServices {
  protected:
    explicit SafeTest(FileSystem* fs = nullptr) : FakeServices(fs) {
        useProcesses(archiverProcess);
        system.addDrive('z', "/");
        makeFolder(programFolder);
        writeTextFile(programFolder + "/pkzip25", "an archiver");
        state.AppFolder = system.files().paths().toWindows(programFolder).value + "\\";
        state.WindowTitle = "Brennik";
        safeList.follow(&window);
    }

    // Locks the file name in the Windows folder with password, as the dialog's Done does.
    void lock(const std::string& folder, const std::string& name, const std::string& password) {
        state.CurrentFolder = folder;
        state.SelectedName = name;
        runLock({folder, name, Secret(password)}, context);
    }
    void unlock(const std::string& entry, const std::string& password) {
        state.SelectedName = entry;
        runUnlock({entry, Secret(password)}, context);
    }
    std::vector<std::string> records() {
        std::vector<std::string> values;
        for (int k = 1; k <= 5; ++k)
            values.push_back(settings.ReadSetting("FILES", std::to_string(k)));
        return values;
    }
    // A lock of report.doc in C:\ that did not go through: one message saying said, the plain
    // file as it was, no record, no entry.
    void expectReportNotLocked(const std::string& said, const std::string& plainText) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(said), std::string::npos) << messages.shown[0].text;
        EXPECT_EQ(readTextFile(system.onC("report.doc")), plainText);
        EXPECT_EQ(settings.ReadSetting("FILES", "1"), "");
        EXPECT_EQ(window.list.size(), 1u);
        expectSettled();
    }
    void expectSettled() {
        EXPECT_FALSE(pointer.hourglass) << "the pointer is back";
        EXPECT_EQ(window.caption(), "Brennik");
    }

    TempFolder root;
    std::string programFolder = root.at("program");
    AppState state;
    ScriptedArchiver archiverProcess{system.files()};
    ArchiverRunner archiver{state, services};
    FakeMainWindow window{messages};
    SafeList safeList{settings};
    UnopenableSafeFiles unopenable;
    SafeContext context{state, services, archiver, window, safeList, unopenable};
};

}  // namespace brennik::testing
