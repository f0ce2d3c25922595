// Locking and unlocking from the real main window with the real archiver and real waits.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <filesystem>
#include <random>

#include "common/settings.h"
#include "mainwindow/main_window.h"
#include "platform/process_starter.h"
#include "platform/qt/gui_clock.h"
#include "platform/system_folders.h"
#include "platform/window_registry.h"
#include "support/fake_services.h"
#include "support/find_child.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::child;
using testing::readTextFile;
using testing::writeTextFile;

const std::string kProgramFolder = BRENNIK_PROGRAM_FOLDER;

class LockUnlockEndToEnd : public ::testing::Test, protected testing::FakeServices {
  protected:
    LockUnlockEndToEnd() {
        useClock(realClock);
        useProcesses(realProcesses);
        system.addDrive('z', "/");
        // The archiver is a process of its own: it finds the same drive table and runtime folder.
        ::setenv("HOME", system.driveC().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", fs::path(system.folders().system).parent_path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", fs::path(system.folders().runtime).parent_path().c_str(), 1);
        std::mt19937 generator(11);
        for (int i = 0; i < 70000; ++i) content += static_cast<char>(generator());
        writeTextFile(system.onC("DOCS/report.doc"), content);
        // A later run: a first run would mark the build's help pages read-only.
        writeTextFile(system.folders().system + "/Brennik.ini",
                      "[OPTIONS]\nPOS= 3000, 2370\nSIZE= 7815\nPATH=C:\\DOCS\n");
        form = std::make_unique<MainWindow>(state, services);
        form->load(facts);
        form->show();
        messages.shown.clear();
        child<FolderBox>(*form, "Dir1")->setPath("C:\\DOCS");
    }

    void dragOntoTheSafe(PressListBox* box, const std::string& entry, bool opensTheDialog = true) {
        int found = box->rowOf(entry);
        ASSERT_GE(found, 0) << entry;
        QRect place = box->entryPlace(found);
        QMouseEvent press(QEvent::MouseButtonPress, place.center(),
                          box->viewport()->mapToGlobal(place.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &press);
        QPoint safe = child<SafePicture>(*form, "SafeImage")
                          ->mapToGlobal(child<SafePicture>(*form, "SafeImage")->rect().center());
        QMouseEvent release(QEvent::MouseButtonRelease, box->viewport()->mapFromGlobal(safe), safe,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &release);
        ASSERT_EQ(form->passwordDialog().window() != nullptr, opensTheDialog);
    }
    // Types text into the password box, then presses Enter, or clicks Done.
    void typeAndEnter(const QString& text, bool clickDone = false) {
        PasswordForm* dialog = form->passwordDialog().window();
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(child<QLineEdit>(*dialog, "Text1"), &key);
        }
        if (clickDone) {
            child<QPushButton>(*dialog, "Command1")->click();
            return;
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(child<QLineEdit>(*dialog, "Text1"), &enter);
    }
    void lockReport() {
        dragOntoTheSafe(child<FileBox>(*form, "File1"), "report.doc");
        typeAndEnter("secret");
        // Done closes its own dialog and the lock waits with events going: it must survive that.
        typeAndEnter("secret", true);
    }
    void unlockReport(const QString& password) {
        dragOntoTheSafe(child<PressListBox>(*form, "List1"), "report.doc");
        typeAndEnter(password);
    }

    GuiClock realClock;
    HostProcessStarter realProcesses{kProgramFolder};
    LaunchFacts facts{kProgramFolder};
    AppState state;
    std::unique_ptr<MainWindow> form;
    std::string content;
    const std::string safeFile = system.onC(
        "DOCS/report\xC2\xB7"
        "doc.SAFE");
};

TEST_F(LockUnlockEndToEnd, LockThenUnlockGivesTheFileBackByteForByte) {
    lockReport();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::exists(safeFile));
    EXPECT_FALSE(fs::exists(system.onC("DOCS/report.doc")));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\report.doc,report.doc");
    ASSERT_EQ(child<PressListBox>(*form, "List1")->count(), 2);
    EXPECT_EQ(child<PressListBox>(*form, "List1")->entryText(1), "report.doc");
    EXPECT_EQ(form->caption(), "Brennik");
    EXPECT_FALSE(pointer.hourglass);

    unlockReport("secret");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_FALSE(fs::exists(safeFile));
    EXPECT_FALSE(fs::exists(system.onC("DOCS/report.ZIP")));
    EXPECT_EQ(child<PressListBox>(*form, "List1")->count(), 1);
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "");
    EXPECT_GE(child<FileBox>(*form, "File1")->rowOf("report.doc"), 0);
}

TEST_F(LockUnlockEndToEnd, WrongPasswordWarnsOnceAndTwiceEndsWithTheSafeFileInPlace) {
    lockReport();
    unlockReport("wrong");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Incorrect Password!"), std::string::npos);
    EXPECT_TRUE(fs::exists(safeFile));
    EXPECT_FALSE(fs::exists(system.onC("DOCS/report.doc")));
    EXPECT_EQ(child<PressListBox>(*form, "List1")->count(), 2);
    EXPECT_EQ(end.ends, 0);

    unlockReport("wrong2");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("Second attempt failed."), std::string::npos);
    EXPECT_EQ(end.ends, 1);
    EXPECT_TRUE(fs::exists(safeFile));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\report.doc,report.doc");
}

// With the real archiver: a wrong password never deletes a locked tool.exe while a file "tool"
// stands beside it.
TEST_F(LockUnlockEndToEnd, WrongPasswordKeepsAnExeWhoseNamesakeStandsBesideIt) {
    writeTextFile(system.onC("DOCS/tool.exe"), content);
    child<FileBox>(*form, "File1")->refresh();
    dragOntoTheSafe(child<FileBox>(*form, "File1"), "tool.exe");
    typeAndEnter("secret");
    typeAndEnter("secret", true);
    const std::string toolSafe = system.onC(
        "DOCS/tool\xC2\xB7"
        "exe.SAFE");
    ASSERT_TRUE(fs::exists(toolSafe));
    writeTextFile(system.onC("DOCS/tool"), "another file");
    dragOntoTheSafe(child<PressListBox>(*form, "List1"), "tool.exe");
    typeAndEnter("wrong");
    EXPECT_TRUE(fs::exists(toolSafe));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\tool.exe,tool.exe");
    dragOntoTheSafe(child<PressListBox>(*form, "List1"), "tool.exe");
    typeAndEnter("secret");
    EXPECT_EQ(readTextFile(system.onC("DOCS/tool.exe")), content);
    EXPECT_EQ(readTextFile(system.onC("DOCS/tool")), "another file");
}

// An archive left by an earlier, interrupted lock: the lock is refused and both files stay.
TEST_F(LockUnlockEndToEnd, LeftoverArchiveAndThePlainFileStayExactlyAsTheyWere) {
    const std::string leftover = system.onC(
        "DOCS/report\xC2\xB7"
        "doc.ZIP");
    writeTextFile(leftover, "an archive of an older copy");
    dragOntoTheSafe(child<FileBox>(*form, "File1"), "report.doc", false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("from an earlier lock"), std::string::npos);
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_EQ(readTextFile(leftover), "an archive of an older copy");
    EXPECT_FALSE(fs::exists(safeFile));
}

// An add that fails (the archiver may write no file that large) locks nothing, with the real
// archiver: it inherits the limit.
TEST_F(LockUnlockEndToEnd, AFailingAddLeavesThePlainFileWhereItWas) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    lockReport();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("could not pack"), std::string::npos);
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_FALSE(fs::exists(safeFile));
}

}  // namespace
}  // namespace brennik
