/*
 * Drives the main window's drive, folder and file boxes as a user would and checks where the
 * browser ends up when a drive can or can't be read. A test lays out host folders and maps drive
 * letters to them, calls start() to build the window, acts on a box, then compares the boxes, the
 * current folder, the stored PATH and the messages shown. Drives fail here because the host folder
 * behind the letter is missing or renamed, while the letter itself stays mapped.
 */
#include <QScrollBar>

#include <filesystem>

#include "main_window_fixture.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

class BrowserTest : public MainWindowTest {
  protected:
    // Matches the first character of the item text with regard to case, so letters are passed in
    // lower case. FAIL() returns from this helper alone; the calling test goes on to its next
    // line.
    void pickDrive(char letter) {
        for (int i = 0; i < child<DriveBox>(*form, "Drive1")->count(); ++i) {
            if (child<DriveBox>(*form, "Drive1")->itemText(i).startsWith(QChar(letter))) {
                child<DriveBox>(*form, "Drive1")->setCurrentIndex(i);
                return;
            }
        }
        FAIL() << "no drive " << letter;
    }
    // D: is read once (so it becomes LastDrive) and then goes away; E: never was there.
    void startOnADriveThatGoesAway() {
        testing::makeFolder(programRoot.at("music"));
        system.addDrive('d', programRoot.at("music"));
        system.addDrive('e', programRoot.at("gone"));
        start();
        pickDrive('d');
        // Renamed after the pick, since the drive has to be read successfully once before it is
        // lost. The letter still points at the old path, which no longer exists.
        std::filesystem::rename(programRoot.at("music"), programRoot.at("moved"));
    }
    // Picks a drive while drive C: cannot be read either.
    void pickWhileCIsGone(char letter) {
        std::filesystem::rename(system.driveC(), programRoot.at("c-moved"));
        pickDrive(letter);
        // C: comes back before the test checks anything, so just the pick itself runs without it.
        std::filesystem::rename(programRoot.at("c-moved"), system.driveC());
    }
    std::string shownDrive() const {
        return child<DriveBox>(*form, "Drive1")->drive().substr(0, 2);
    }
    // Counts the drive messages, but gives -1 if something else was shown too: two drive messages
    // and one other make size 3 against count 2, so a test expecting 2 fails.
    int driveMessages() const {
        int count = 0;
        for (const auto& m : messages.shown) {
            if (m.text == "Drive not available." && m.style == MessageExclamation &&
                m.title == "Brennik") {
                ++count;
            }
        }
        return static_cast<int>(messages.shown.size()) == count ? count : -1;
    }
};

TEST_F(BrowserTest, UnreadableDriveShowsOneMessageAndKeepsTheBoxes) {
    system.addDrive('d', programRoot.at("gone"));
    testing::makeFolder(system.onC("Docs"));
    start();
    child<FolderBox>(*form, "Dir1")->setPath("C:\\Docs");
    // Read back from the boxes before the failing pick, so the comparison is with what they really
    // showed.
    const std::string folder = child<FolderBox>(*form, "Dir1")->path();
    const std::string files = child<FileBox>(*form, "File1")->path();
    pickDrive('d');
    EXPECT_EQ(driveMessages(), 1);
    EXPECT_EQ(shownDrive(), "c:");
    EXPECT_EQ(child<FolderBox>(*form, "Dir1")->path(), folder);
    EXPECT_EQ(child<FileBox>(*form, "File1")->path(), files);
}

TEST_F(BrowserTest, DriveThatFailsAfterItWasLastGoesBackToCWithTwoMessages) {
    startOnADriveThatGoesAway();
    EXPECT_EQ(browser().lastDrive().substr(0, 2), "d:");
    EXPECT_EQ(state.CurrentFolder, "D:\\");
    pickDrive('e');
    // One message for E:, one for D:, the last drive, which is tried next and is gone as well; C:
    // then answers.
    EXPECT_EQ(driveMessages(), 2);
    EXPECT_EQ(shownDrive(), "c:");
    EXPECT_EQ(child<FolderBox>(*form, "Dir1")->path(), "C:\\");
}

TEST_F(BrowserTest, WhenCFailsTooAThirdMessageEndsItOnC) {
    startOnADriveThatGoesAway();
    pickWhileCIsGone('e');
    // E:, then D:, then C: itself fail, one message each.
    EXPECT_EQ(driveMessages(), 3);
    EXPECT_EQ(shownDrive(), "c:");
}

TEST_F(BrowserTest, FirstStartWithoutALastDriveFallsBackToC) {
    system.addDrive('e', programRoot.at("gone"));
    start();
    // With no last drive there is nothing to try between E: and C:, hence two messages below and
    // not three.
    ASSERT_EQ(browser().lastDrive(), "");
    pickWhileCIsGone('e');
    EXPECT_EQ(driveMessages(), 2);
    EXPECT_EQ(shownDrive(), "c:");
}

TEST_F(BrowserTest, OpeningAFolderMovesTheFileListAndStoresIt) {
    testing::writeTextFile(system.onC("Docs/b.txt"), "b");
    testing::writeTextFile(system.onC("Docs/A.txt"), "a");
    testing::writeTextFile(system.onC("Docs/report.ZIP"), "z");
    testing::writeTextFile(system.onC("Docs/report.doc"), "d");
    testing::writeTextFile(system.onC("here.txt"), "h");
    start();
    // A file is picked first so that the check for Pick::None at the end proves that opening a
    // folder drops the pick.
    ASSERT_TRUE(picks().pickPlainFile("C:\\", "here.txt").allowed());
    QListWidgetItem* docs = nullptr;
    for (int i = 0; i < child<FolderBox>(*form, "Dir1")->count(); ++i) {
        if (child<FolderBox>(*form, "Dir1")->item(i)->text() == "Docs")
            docs = child<FolderBox>(*form, "Dir1")->item(i);
    }
    ASSERT_NE(docs, nullptr);
    // Clears the count of what start() read, so the 1 below belongs to the double click.
    system.forgetReadings();
    emit child<FolderBox>(*form, "Dir1")->itemDoubleClicked(docs);
    EXPECT_EQ(system.readings(system.onC("Docs")), 1);
    EXPECT_EQ(state.CurrentFolder, "C:\\Docs");
    EXPECT_EQ(child<FileBox>(*form, "File1")->path(), "C:\\Docs");
    // Sorted as the desktop's file managers sort, without regard to case.
    ASSERT_EQ(child<FileBox>(*form, "File1")->count(), 4);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(child<FileBox>(*form, "File1")->entryText(i));
    // The last pair tells the orders apart: by byte value "report.ZIP" would come before
    // "report.doc", as 'Z' is less than 'd'.
    EXPECT_EQ(shown, (std::vector<std::string>{"A.txt", "b.txt", "report.doc", "report.ZIP"}));
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "PATH"), "C:\\Docs");
    EXPECT_EQ(picks().current().pick, Pick::None);
}

// After an unlock the browser moves to the restored file's folder, reading it once.
TEST_F(BrowserTest, MovingToAFolderReadsItOnceAndShowsWhatCameSince) {
    testing::writeTextFile(system.onC("Docs/a.txt"), "a");
    start();
    MainWindowView& view = *form;
    system.forgetReadings();
    // The folder is given with a trailing backslash and must be stored without it.
    view.moveBrowserTo("C:", "C:\\Docs\\");
    EXPECT_EQ(system.readings(system.onC("Docs")), 1);
    EXPECT_EQ(state.CurrentFolder, "C:\\Docs");
    EXPECT_EQ(child<FileBox>(*form, "File1")->count(), 1);

    // Moving to the folder already shown must still read it again, or b.txt would stay hidden. The
    // count isn't reset, so it goes from 1 to 2.
    testing::writeTextFile(system.onC("Docs/b.txt"), "b");
    view.moveBrowserTo("C:", "C:\\Docs\\");
    EXPECT_EQ(system.readings(system.onC("Docs")), 2);
    EXPECT_EQ(child<FileBox>(*form, "File1")->count(), 2);
}

TEST_F(BrowserTest, DriveChangeThatSucceedsStoresTheNewFolder) {
    testing::makeFolder(programRoot.at("music/Jazz"));
    system.addDrive('d', programRoot.at("music"));
    // Makes Jazz the current folder of D: and returns to C: before the window starts, so picking
    // D: later is a real change and must land in Jazz, not in the root.
    system.files().changeDrive('d');
    system.files().changeFolder("D:\\Jazz");
    system.files().changeDrive('c');
    start();
    pickDrive('d');
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.CurrentFolder, "D:\\Jazz");
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "PATH"), "D:\\Jazz");
}

TEST_F(BrowserTest, LaterRunOnAnotherReadyDriveTakesThatDrivesFolder) {
    testing::makeFolder(programRoot.at("music"));
    system.addDrive('d', programRoot.at("music"));
    // Written before start(), so the window opens with D: as its stored path.
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=D:\\\n");
    start();
    EXPECT_EQ(shownDrive(), "d:");
    EXPECT_EQ(state.CurrentFolder, "D:\\");
    EXPECT_EQ(child<FileBox>(*form, "File1")->path(), "D:\\");
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(BrowserTest, AnotherFolderShowsItsFirstFilesWhateverTheLastWasScrolledTo) {
    // The names run from f1000 to f1199, enough rows to scroll; the ASSERT_GT below stops the test
    // if the list didn't move.
    for (int i = 0; i < 200; ++i) {
        testing::writeTextFile(system.onC("Long/f" + std::to_string(1000 + i) + ".txt"), "x");
    }
    testing::writeTextFile(system.onC("Short/a.txt"), "a");
    start();
    form->show();
    FileBox* files = child<FileBox>(*form, "File1");
    files->setPath("C:\\Long");
    files->scrollToBottom();
    ASSERT_GT(files->verticalScrollBar()->value(), 0);
    files->setPath("C:\\Short");
    files->setPath("C:\\Long");
    EXPECT_EQ(files->verticalScrollBar()->value(), 0);
}

TEST_F(BrowserTest, DrivesAddedWhileTheProgramRunsShowWhenTheBoxOpens) {
    start();
    form->show();
    DriveBox* drives = child<DriveBox>(*form, "Drive1");
    const int before = drives->count();
    const std::string shown = shownDrive();
    testing::makeFolder(programRoot.at("stick"));
    // Mapped after the window was built, so the box can learn of it just by looking again when it
    // opens.
    system.addDrive('u', programRoot.at("stick"));
    drives->showPopup();
    drives->hidePopup();
    // Exactly one more: the new drive is added and the old ones aren't listed twice.
    EXPECT_EQ(drives->count(), before + 1);
    EXPECT_EQ(shownDrive(), shown) << "opening the box changes no drive";
}

}  // namespace
}  // namespace brennik
