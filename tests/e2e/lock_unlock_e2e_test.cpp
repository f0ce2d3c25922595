// Locking and unlocking from the real main window with the real archiver and real waits.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>

#include "common/settings.h"
#include "help/help_page_window.h"
#include "mainwindow/main_window.h"
#include "platform/desktop/system_folders.h"
#include "platform/processes/process_starter.h"
#include "platform/processes/window_registry.h"
#include "platform/qt/gui_clock.h"
#include "support/fake_services.h"
#include "support/find_child.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::child;
using testing::readTextFile;
using testing::writeTextFile;

// Serves just as the source of links: a test that takes a program file away removes its own link,
// and the file here stays for the other tests.
const std::string kProgramFolder = BRENNIK_PROGRAM_FOLDER;

// A program folder of the test's own: links to the build's files, so that a test may take one
// away.
std::string linkedProgramFolder(const std::string& folder) {
    // The folder must hold none of these names yet, since create_symlink throws where a file
    // already stands. A link is resolved from its own folder, so the paths have to be absolute.
    fs::create_directories(folder);
    for (const auto& file : fs::directory_iterator(kProgramFolder)) {
        fs::create_symlink(file.path(), fs::path(folder) / file.path().filename());
    }
    return folder;
}

// Each test gets a fresh fixture, with its own window, drive and program folder. Clock and
// processes are real, while messages, settings, pointer and program end stay fakes that record
// what the window did, so the tests can read them afterwards.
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
        // The fixed seed gives the same bytes on each run. Random bytes do not shrink, so the
        // archive stays near 70000 bytes: the failing add and the edit in the middle of the safe
        // file both count on that.
        std::mt19937 generator(11);
        for (int i = 0; i < 70000; ++i) content += static_cast<char>(generator());
        writeTextFile(system.onC("DOCS/report.doc"), content);
        // A later run: a first run would mark the build's help pages read-only.
        writeTextFile(system.folders().system + "/Brennik.ini",
                      "[OPTIONS]\nPOS= 3000, 2370\nSIZE= 7815\nPATH=C:\\DOCS\n");
        form = std::make_unique<MainWindow>(state, services);
        form->load(facts);
        form->show();
        // What the start itself showed is dropped, so that the tests count messages from zero.
        messages.shown.clear();
        child<FolderBox>(*form, "Dir1")->setPath("C:\\DOCS");
    }

    // Plays a drag from a list to the safe picture. Pass false for opensTheDialog where the
    // program refuses before it asks for a password.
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
        // The release goes to the box as well, not to the picture: Qt keeps sending mouse events
        // to the widget that was pressed until the button is let go. The local position may
        // therefore lie outside the box.
        QMouseEvent release(QEvent::MouseButtonRelease, box->viewport()->mapFromGlobal(safe), safe,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &release);
        ASSERT_EQ(testing::part<SafeOperations>(*form).dialog().window() != nullptr,
                  opensTheDialog);
    }
    // Types text into the password box, then presses Enter, or clicks Done.
    void typeAndEnter(const QString& text, bool clickDone = false) {
        // Fetched anew on each call, since a lock asks in two dialogs, one after the other. The
        // pointer is not used again after Done or Enter, which may close the window.
        PasswordForm* dialog = testing::part<SafeOperations>(*form).dialog().window();
        for (QChar c : text) {
            // The key code is 0 and the character travels as the event's text, so the box has to
            // take what is typed from the text.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(child<PasswordBox>(*dialog, "Text1"), &key);
        }
        if (clickDone) {
            child<QPushButton>(*dialog, "Command1")->click();
            return;
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(child<PasswordBox>(*dialog, "Text1"), &enter);
    }
    // Locking asks for the password twice. The first is sent with Enter and the second with Done,
    // so both ways are covered. The lock has run to its end when this returns, and tests look at
    // the files at once.
    void lockReport() {
        dragOntoTheSafe(child<FileBox>(*form, "File1"), "report.doc");
        typeAndEnter("secret");
        // Done closes its own dialog and the lock waits with events going: it must survive that.
        typeAndEnter("secret", true);
    }
    // Unlocking starts from the list of locked files and asks for the password once. As with the
    // lock, the outcome is there on return.
    void unlockReport(const QString& password) {
        dragOntoTheSafe(child<PressListBox>(*form, "List1"), "report.doc");
        typeAndEnter(password);
    }

    // Declared ahead of realProcesses and facts, which are initialised from it: members are built
    // in the order of declaration. The folder lies beside drive C, not on it.
    const std::string programFolder =
        linkedProgramFolder((fs::path(system.driveC()).parent_path() / "program").string());
    GuiClock realClock;
    HostProcessStarter realProcesses{programFolder};
    LaunchFacts facts{programFolder, false, "", {}};
    AppState state;
    // Declared after the clock, the processes and the state, so it is destroyed before them.
    std::unique_ptr<MainWindow> form;
    std::string content;
    // The extension stays in the safe file's name, behind a middle dot (C2 B7 in UTF-8). The
    // literal is split because a hex escape takes every hex digit that follows, and the d of doc
    // is one.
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
    // The list holds one row even with nothing locked, so one locked file makes two rows and its
    // entry is row 1.
    ASSERT_EQ(child<PressListBox>(*form, "List1")->count(), 2);
    EXPECT_EQ(child<PressListBox>(*form, "List1")->entryText(1), "report.doc");
    EXPECT_EQ(form->caption(), "Brennik");
    EXPECT_FALSE(pointer.hourglass);

    unlockReport("secret");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_FALSE(fs::exists(safeFile));
    // The safe file carries this name while it is being extracted, so neither the name nor the
    // file may be left behind.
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
    // The end is recorded by a fake, so the test goes on past it and can check that the second
    // failure, not the first, asks for it.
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
    // The box was filled before tool.exe was written, so without this the drag would not find its
    // row.
    child<FileBox>(*form, "File1")->refresh();
    dragOntoTheSafe(child<FileBox>(*form, "File1"), "tool.exe");
    typeAndEnter("secret");
    typeAndEnter("secret", true);
    const std::string toolSafe = system.onC(
        "DOCS/tool\xC2\xB7"
        "exe.SAFE");
    ASSERT_TRUE(fs::exists(toolSafe));
    // Written after the lock and before the wrong password, so it stands there when the failed
    // unlock looks at the folder.
    writeTextFile(system.onC("DOCS/tool"), "another file");
    dragOntoTheSafe(child<PressListBox>(*form, "List1"), "tool.exe");
    typeAndEnter("wrong");
    EXPECT_TRUE(fs::exists(toolSafe));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\tool.exe,tool.exe");
    // One failure still leaves an attempt, and the right password then unlocks without touching
    // the namesake.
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
    // The refusal comes before any password is asked, hence no dialog.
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
    // Just the soft limit is lowered, so it can be raised again without privileges. 16 KiB is far
    // below the 70000 random bytes, so the archive cannot fit. The limit holds for this process
    // too and is put back before anything is checked.
    small.rlim_cur = rlim_t{16} * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    lockReport();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("could not pack"), std::string::npos);
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_FALSE(fs::exists(safeFile));
}

// What the unlock shows and counts for each way a real extract of a real safe file ends.
struct UnlockCase {
    const char* name;
    // Run between the lock and the unlock; null leaves the safe file as the lock made it.
    std::function<void(const std::string& safeFile, const std::string& programFolder)> spoil;
    const char* password;
    const char* message;  // a part of the one message shown; "" for none
    // Only a wrong password counts as an attempt; damage, a refused file or a missing archiver
    // leaves the count at 0.
    int failedAttempts;
    bool restored;
};

std::string withByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

void editSafeFile(const std::string& path, const std::function<std::string(std::string)>& edit) {
    writeTextFile(path, edit(readTextFile(path)));
}

const UnlockCase kUnlockCases[] = {
    {"RightPassword", nullptr, "secret", "", 0, true},
    {"WrongPassword", nullptr, "wrong", "Incorrect Password!", 1, false},
    {"FlippedCipherByte",
     [](const std::string& safe, const std::string&) {
         // The middle lies deep in the enciphered data, past the salt and the password check value
         // at its start. The password is thus still found right, and the flipped bit shows as
         // damage, not as a wrong password.
         editSafeFile(safe, [](std::string b) {
             return withByte(b, b.size() / 2, static_cast<char>(b[b.size() / 2] ^ 0x40));
         });
     },
     "secret", "is damaged: report.doc cannot be restored", 0, false},
    {"PlainSizeEditedInBothHeaders",
     [](const std::string& safe, const std::string&) {
         editSafeFile(safe, [](std::string b) {
             // The plain size stands at 22 in the local header and at 24 in the central one. 70000
             // is 0x11170, so its low byte goes from 0x70 to 0x6F and both headers agree on 69999:
             // just the inflated length can contradict them.
             for (std::size_t size : {std::size_t{22}, b.rfind("PK\x01\x02") + 24}) {
                 b = withByte(b, size, static_cast<char>(b[size] - 1));
             }
             return b;
         });
     },
     "secret", "is damaged: report.doc cannot be restored", 0, false},
    {"EntryRenamedInBothHeaders",
     [](const std::string& safe, const std::string&) {
         editSafeFile(safe, [](std::string b) {
             // The new name has ten characters like the old one, so lengths and offsets still
             // hold. It does not contain the old name, so searching from the start again comes to
             // an end.
             for (auto at = b.find("report.doc"); at != std::string::npos;
                  at = b.find("report.doc"))
                 b.replace(at, 10, ".bashrc.xy");
             return b;
         });
     },
     "secret", "code 9: it is no safe file", 0, false},
    // The method under the cipher edited to stored in both headers, with the sizes of the
    // enciphered stream: the archiver must not hand the stream over as the file.
    {"MethodEditedToStoredWithTheStreamsSize",
     [](const std::string& safe, const std::string&) {
         editSafeFile(safe, [](std::string b) {
             const std::string aesField("\x01\x99\x07\x00", 4);
             for (auto at = b.find(aesField); at != std::string::npos;
                  at = b.find(aesField, at + 1)) {
                 // The AES field is an id and a length (4 bytes), version (2), vendor (2),
                 // strength (1), then the method, whose low byte is thus at 9. Deflate's 8 becomes
                 // 0, stored.
                 b[at + 9] = 0;
             }
             const std::size_t central = b.rfind("PK\x01\x02");
             for (std::size_t sizes : {std::size_t{18}, central + 20}) {
                 std::uint32_t stored = 0;
                 for (int i = 3; i >= 0; --i) {
                     stored = (stored << 8) |
                              static_cast<unsigned char>(b[sizes + static_cast<std::size_t>(i)]);
                 }
                 for (std::size_t i = 0; i < 4; ++i) {
                     // The plain size follows the packed one in both headers. AES-256 adds 28
                     // bytes to the stream: 16 of salt, 2 to check the password, 10 of
                     // authentication code. A packed size of 1000 gives 972, written low byte
                     // first as CC 03 00 00.
                     b[sizes + 4 + i] = static_cast<char>(((stored - 28) >> (8 * i)) & 0xFF);
                 }
             }
             return b;
         });
     },
     "secret", "code 9: it is no safe file", 0, false},
    {"SafeFileIsAPipe",
     [](const std::string& safe, const std::string&) {
         fs::remove(safe);
         // Opening a pipe that has no writer normally blocks, so an unlock that simply opened it
         // would hang here.
         ASSERT_EQ(::mkfifo(safe.c_str(), 0600), 0);
     },
     "secret", "code 9: it is no safe file", 0, false},
    {"ArchiverMissing",
     [](const std::string&, const std::string& programFolder) {
         // Removed after the lock, which still needs the archiver. This takes the link away, not
         // the build's program.
         fs::remove(programFolder + "/pkzip25");
     },
     "secret", "", 0, false},
};

// The fixture already is a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class UnlockOutcomeTable : public LockUnlockEndToEnd,
                           public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockOutcomeTable, ShowsAndCountsWhatTheArchiverSays) {
    const UnlockCase& c = GetParam();
    lockReport();
    ASSERT_TRUE(fs::exists(safeFile));
    if (c.spoil) c.spoil(safeFile, programFolder);
    // Asked before reading, because reading the pipe here would block the test itself.
    const bool pipe = fs::is_fifo(safeFile);
    const std::string before = pipe ? "" : readTextFile(safeFile);

    unlockReport(c.password);
    if (std::string(c.message).empty()) {
        // The streamed text is evaluated only when the check fails, and then there is a first
        // message to show.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(c.message), std::string::npos)
            << messages.shown[0].text;
    }
    EXPECT_EQ(state.FailedAttempts, c.failedAttempts);
    EXPECT_EQ(end.ends, 0);
    HelpPageWindow* help = testing::part<WindowFrame>(*form).help().window();
    const bool whoopsie =
        help && help->isVisible() && child<QGroupBox>(*help, "Frame1")->title() == "Whoopsie!";
    // The help page must appear for the missing archiver and stay away in all other cases. The
    // case is told by its name, so renaming it in the table means renaming it here.
    EXPECT_EQ(whoopsie, std::string(c.name) == "ArchiverMissing");
    if (whoopsie) {
        // The unlock's own page, naming the folder the program runs from.
        const std::string page = child<QPlainTextEdit>(*help, "Text1")->toPlainText().toStdString();
        EXPECT_NE(page.find("so the file was not unlocked"), std::string::npos) << page;
        EXPECT_NE(page.find(programFolder + "/pkzip25"), std::string::npos) << page;
    }
    EXPECT_FALSE(fs::exists(system.onC("DOCS/report.ZIP")));
    EXPECT_FALSE(fs::exists(system.onC("DOCS/.bashrc.xy")));
    if (c.restored) {
        EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
        EXPECT_FALSE(fs::exists(safeFile));
        return;
    }
    EXPECT_FALSE(fs::exists(system.onC("DOCS/report.doc")));
    // From here on the unlock has failed: the safe file must be of the same kind and hold the same
    // bytes, with its setting and its list row kept, so that it can be tried again.
    EXPECT_EQ(fs::is_fifo(safeFile), pipe);
    if (!pipe) {
        EXPECT_EQ(readTextFile(safeFile), before);
    }
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\report.doc,report.doc");
    EXPECT_EQ(child<PressListBox>(*form, "List1")->count(), 2);
}

// The names become part of the test names, so they must be unique and hold letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(RealArchives, UnlockOutcomeTable, ::testing::ValuesIn(kUnlockCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// The program killed while the archiver extracts, which then finishes on its own: the next
// start gives the safe file its name back and says the plain file stands beside it; the entry
// unlocks again.
TEST_F(LockUnlockEndToEnd, AnUnlockCutShortIsFinishedAtTheNextStart) {
    lockReport();
    ASSERT_TRUE(fs::exists(safeFile));
    const std::string archive = system.onC("DOCS/report.ZIP");
    // Rebuilds by hand what the killed program leaves: the safe file under its archive name, and
    // the plain file extracted beside it.
    fs::rename(safeFile, archive);
    // The archiver is told the archive but no target, and the plain file is expected in the
    // current folder.
    system.files().changeFolder("C:\\DOCS");
    ArchiverRunner archiver(state, services);
    ASSERT_TRUE(archiver.StartArchiver(ArchiverKind::Extract, "secret", "C:\\DOCS\\report.ZIP"));
    archiver.WaitForArchiver();
    ASSERT_EQ(archiver.archiverExitCode(), 0);
    ASSERT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    // The first window is gone before the second is built, as with a real restart, though both
    // share the same state object.
    form.reset();

    form = std::make_unique<MainWindow>(state, services);
    form->load(facts);
    form->show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("An unlock was cut short"), std::string::npos)
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("C:\\DOCS\\report.doc"), std::string::npos);
    EXPECT_TRUE(fs::exists(safeFile));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(child<PressListBox>(*form, "List1")->count(), 2);

    messages.shown.clear();
    // Queued before the unlock, which asks its question while unlockReport is still running.
    messages.answerNext(AnswerYes);
    unlockReport("secret");
    ASSERT_EQ(messages.shown.size(), 1u) << "only the question";
    EXPECT_EQ(messages.shown[0].text, "C:\\DOCS\\report.doc\r already exists!  OVERWRITE?");
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), content);
    EXPECT_FALSE(fs::exists(safeFile));
    EXPECT_EQ(child<PressListBox>(*form, "List1")->count(), 1);
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "");
}

}  // namespace
}  // namespace brennik
