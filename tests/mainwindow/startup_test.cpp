/*
 * Starts the main window on settings text that a test has put in place and checks what the window
 * shows, what it tells the user and what it writes back. The text has to be written before start,
 * which reads it: without a POS the start counts as a first run, with one as a later run that
 * restores place, width, switches, folder and safe list. Message boxes and the program's end are
 * recorded by the fixture, so a refused start shows as a message, an end and a window that was not
 * loaded. The quit tests start the window in SetUp and send it a close event, then compare the
 * settings text as a whole, which also fixes the order of the keys.
 */
#include <QCloseEvent>
#include <QCoreApplication>

#include "main_window_fixture.h"
#include "platform/qt/twips.h"
#include "support/case_name.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

TEST_F(MainWindowTest, FirstRunCentresTheSafeAloneAndStartsTheSettings) {
    MainWindow& f = start();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(f.caption(), "Brennik");
    EXPECT_EQ(state.SettingsFile, "Brennik.ini");
    EXPECT_EQ(state.AppFolder.back(), '\\');
    EXPECT_EQ(frame().formWidth(), 2805);
    EXPECT_EQ(frame().windowWidth(), 2805);
    QSize screen = screenAreaInTwips().size();
    // A window stands on whole pixels, so the expected twips take the same way through pixels and
    // back before they are compared.
    auto onPixels = [](int twips) { return twipsFromPixels(pixelsFromTwips(twips)); };
    // On a screen 19200 twips wide this is (19200 - 2805) / 2 = 8197, less 1800, so 6397 before
    // the rounding to pixels.
    EXPECT_EQ(leftInTwips(&f), onPixels((screen.width() - 2805) / 2 - 1800));
    EXPECT_EQ(topInTwips(&f), onPixels((screen.height() - frame().windowHeight()) / 2));
    EXPECT_EQ(state.CurrentFolder, "C:\\");
    EXPECT_EQ(child<FileBox>(f, "File1")->path(), "C:\\");
    // A first start stores the folder and an empty first entry only; place, width and most
    // switches are written by the quit.
    EXPECT_EQ(settingsText(), "[OPTIONS]\nPATH=C:\\\n[FILES]\n1=\n");
    EXPECT_FALSE(child<QAction>(f, "Form1TOP")->isChecked());
    EXPECT_TRUE(child<QAction>(f, "DoSounds")->isChecked());
    EXPECT_EQ(system.files().attributes(state.AppFolder + "brk001.dat").value, AttributeReadOnly);
    EXPECT_TRUE(messages.shown.empty());
}

// Every page the program shows is shipped read-only from the first start, however many there are.
TEST_F(MainWindowTest, FirstRunMarksEveryHelpPageReadOnly) {
    // The pages have to be on the disk before start, which marks them; the caption merely gives
    // each file some content.
    for (const HelpPage& page : helpPages()) {
        testing::writeTextFile(programFolder + "/" + helpPageFileName(page.name), page.caption);
    }
    start();
    for (const HelpPage& page : helpPages()) {
        EXPECT_EQ(system.files().attributes(state.AppFolder + helpPageFileName(page.name)).value,
                  AttributeReadOnly)
            << page.name;
    }
}

TEST_F(MainWindowTest, FirstRunKeepsASafeListFromARunThatNeverQuit) {
    // There is no OPTIONS section, so this is a first run, yet the empty first entry that such a
    // run writes must not replace the list already there.
    writeSettings("[FILES]\n1=C:\\a.doc,a.doc\n2=C:\\b.doc,b.doc\n");
    MainWindow& f = start();
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\a.doc,a.doc");
    // The heading takes row 0, so two entries make a count of 3 and the second one is row 2.
    ASSERT_EQ(child<PressListBox>(f, "List1")->count(), 3);
    EXPECT_EQ(child<PressListBox>(f, "List1")->entryText(2), "b.doc");
}

TEST_F(MainWindowTest, ARuntimeFolderThatIsNotPrivateIsSaidAndTheProgramEnds) {
    facts.unsafeRuntimeFolder = "/run/user/1000/brennik";
    start();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(end.ends, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("/run/user/1000/brennik"), std::string::npos);
    EXPECT_EQ(messages.shown[0].style, MessageCritical);
    // The test wrote no settings, so a file here would mean that the start went on past the
    // refusal.
    EXPECT_FALSE(testing::pathExists(settingsPath())) << "nothing was started";
}

TEST_F(MainWindowTest, SecondCopyShowsTheMessageBringsTheRunningCopyForwardAndEnds) {
    facts.anotherCopyRunning = true;
    // No run shows 99 messages, so the value left unchanged means that the running copy was never
    // asked, and 0 would mean that it was asked too early.
    std::size_t messagesWhenAsked = 99;
    facts.bringRunningCopyForward = [&] { messagesWhenAsked = messages.shown.size(); };
    start();
    EXPECT_EQ(messagesWhenAsked, 1u) << "asked once the message was said";
    EXPECT_FALSE(loaded);
    EXPECT_EQ(end.ends, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Brennik is Already running.");
    EXPECT_EQ(messages.shown[0].style, MessageInformation | MessageTopmost);
    EXPECT_EQ(messages.shown[0].title, "");
    EXPECT_FALSE(testing::pathExists(settingsPath()));
}

// The safe list adds 1500 twips and the browser 3510 to the safe's 2805, which gives 4305, 6315
// and, with both, 7815. Each button's arrow points outwards while its side is closed and inwards
// once it is open.
struct SizeCase {
    const char* name;
    const char* size;
    int width;
    const char* openLeft;
    const char* openRight;
    bool safeListShown;
};

class LaterRunSizeTest : public MainWindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LaterRunSizeTest, RestoresTheStoredWidth) {
    const SizeCase& c = GetParam();
    writeSettings(std::string("[OPTIONS]\nPOS= 1305, 2370\nSIZE=") + c.size + "\nPATH=C:\\\n");
    MainWindow& f = start();
    // At 96 dots per inch a pixel is 15 twips, and 1305 and 2370 are 87 and 158 such pixels, so
    // they can be compared without rounding.
    EXPECT_EQ(leftInTwips(&f), 1305);
    EXPECT_EQ(topInTwips(&f), 2370);
    EXPECT_EQ(frame().windowWidth(), c.width);
    EXPECT_EQ(child<QPushButton>(f, "OpenLeft")->text().toStdString(), c.openLeft);
    EXPECT_EQ(child<QPushButton>(f, "OpenRight")->text().toStdString(), c.openRight);
    EXPECT_EQ(child<PressListBox>(f, "List1")->isVisibleTo(&f), c.safeListShown);
}

// The stored widths carry a leading space, which the reading has to accept; text that is no number
// falls back to the safe alone.
INSTANTIATE_TEST_SUITE_P(Sizes, LaterRunSizeTest,
                         ::testing::Values(SizeCase{"SafeAlone", " 2805", 2805, "<", ">", false},
                                           SizeCase{"WithSafeList", " 4305", 4305, ">", ">", true},
                                           SizeCase{"WithBrowser", " 6315", 6315, "<", "<", false},
                                           SizeCase{"WithBoth", " 7815", 7815, ">", "<", true},
                                           SizeCase{"NoNumber", "wide", 2805, "<", ">", false}),
                         testing::CaseName());

struct SwitchCase {
    const char* name;
    const char* ontop;
    const char* sound;
    bool onTop;
    bool sounds;
};

class LaterRunSwitchTest : public MainWindowTest,
                           public ::testing::WithParamInterface<SwitchCase> {};

// The two switches have opposite defaults: ONTOP is on for the exact text True, SOUND is off for
// the exact text False. So \"true\" leaves the window off top and \"false\" leaves the sounds on,
// as do digits and empty values.
TEST_P(LaterRunSwitchTest, ReadsTheSwitchesExactly) {
    const SwitchCase& c = GetParam();
    writeSettings(std::string("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 2805\nPATH=C:\\\nONTOP=") +
                  c.ontop + "\nSOUND=" + c.sound + "\n");
    MainWindow& f = start();
    EXPECT_EQ(child<QAction>(f, "Form1TOP")->isChecked(), c.onTop);
    EXPECT_EQ(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
    EXPECT_EQ(child<QAction>(f, "DoSounds")->isChecked(), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(Switches, LaterRunSwitchTest,
                         ::testing::Values(SwitchCase{"OntopTrue", "True", "False", true, false},
                                           SwitchCase{"LowerCaseCountsAsFalse", "true", "false",
                                                      false, true},
                                           SwitchCase{"DigitsCountAsFalse", "1", "0", false, true},
                                           SwitchCase{"Missing", "", "", false, true}),
                         testing::CaseName());

TEST_F(MainWindowTest, LaterRunShowsTheSafeListInKeyOrder) {
    // Reading stops at the first empty entry: key 4 holds nothing, so the entry under 5 stays
    // hidden and the count is the heading plus three. The space before key 2 does not keep it from
    // being found.
    writeSettings(
        "[OPTIONS]\nPOS= 1305, 2370\nSIZE= 4305\nPATH=C:\\\n"
        "[FILES]\n1=C:\\a.doc,a.doc\n 2=C:\\Docs\\b.txt,b.txt\n3=C:\\README.(-),README.(-)\n4=\n"
        "5=C:\\stale.doc,stale.doc\n");
    MainWindow& f = start();
    ASSERT_EQ(child<PressListBox>(f, "List1")->count(), 4);
    EXPECT_EQ(child<PressListBox>(f, "List1")->entryText(0), "-SAFE FILES-");
    EXPECT_EQ(child<PressListBox>(f, "List1")->entryText(1), "a.doc");
    EXPECT_EQ(child<PressListBox>(f, "List1")->entryText(2), "b.txt");
    EXPECT_EQ(child<PressListBox>(f, "List1")->entryText(3), "README.(-)");
}

TEST_F(MainWindowTest, StoredFolderOnADriveThatIsNotReadyFallsBackToC) {
    // The drive is known, but its folder was never made, which is what makes it not ready.
    system.addDrive('d', programRoot.at("gone"));
    testing::makeFolder(system.onC("Docs"));
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=D:\\Music\n");
    MainWindow& f = start();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.CurrentFolder, "C:\\");
    EXPECT_EQ(child<FileBox>(f, "File1")->path(), "C:\\");
    // Only the first two characters are compared, as the drive's text may go on after the colon.
    EXPECT_EQ(child<DriveBox>(f, "Drive1")->drive().substr(0, 2), "c:");
}

TEST_F(MainWindowTest, StoredFolderIsRestoredWithoutWritingIt) {
    testing::makeFolder(system.onC("Docs"));
    testing::writeTextFile(system.onC("Docs/a.txt"), "a");
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=C:\\Docs\n");
    // Opening a folder normally stores it as PATH, so the text is kept to show that the restore
    // does not count as such a move.
    const std::string before = settingsText();
    MainWindow& f = start();
    EXPECT_EQ(state.CurrentFolder, "C:\\Docs");
    EXPECT_EQ(child<FolderBox>(f, "Dir1")->path(), "C:\\Docs");
    ASSERT_EQ(child<FileBox>(f, "File1")->count(), 1);
    EXPECT_EQ(browser().restoringFolder(), false);
    EXPECT_EQ(settingsText(), before);
}

// A big folder costs one reading: the folder box's serves the file box too.
TEST_F(MainWindowTest, StoredFolderIsReadOnceForBothBoxes) {
    testing::makeFolder(system.onC("Docs/Sub"));
    testing::writeTextFile(system.onC("Docs/a.txt"), "a");
    // The stored path differs from the folder on disk in case and ends in a backslash; both boxes
    // must still come to the same folder, or it would be read twice.
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=C:\\docs\\\n");
    MainWindow& f = start();
    EXPECT_EQ(system.readings(system.onC("Docs")), 1);
    ASSERT_EQ(child<FileBox>(f, "File1")->count(), 1);
    EXPECT_EQ(child<FileBox>(f, "File1")->entryText(0), "a.txt");
    EXPECT_EQ(child<FolderBox>(f, "Dir1")->count(), 3);

    // A file that comes later is seen by the next reading, not hidden by the first one's.
    testing::writeTextFile(system.onC("Docs/b.txt"), "b");
    // The shared reading serves the start alone: a refresh goes to the disk again, which raises
    // the readings from 1 to 2 and brings in b.txt.
    child<FileBox>(f, "File1")->refresh();
    EXPECT_EQ(child<FileBox>(f, "File1")->count(), 2);
    EXPECT_EQ(system.readings(system.onC("Docs")), 2);
}

class ShutdownTest : public MainWindowTest {
  protected:
    void SetUp() override {
        writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=C:\\\n");
        start();
        form->show();
    }
    // sendEvent handles the close before it returns, question included, so an answer has to be set
    // beforehand. The event says whether the window agreed, and the form object stays for the
    // checks that follow.
    bool requestClose() {
        QCloseEvent close;
        QCoreApplication::sendEvent(form.get(), &close);
        return close.isAccepted();
    }
};

TEST_F(ShutdownTest, NoKeepsEverythingOpenAndWritesNothing) {
    const std::string before = settingsText();
    messages.answerNext(AnswerNo);
    EXPECT_FALSE(requestClose());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Quit Brennik?");
    EXPECT_EQ(messages.shown[0].style, MessageQuestionYesNo);
    EXPECT_EQ(messages.shown[0].title, "Brennik");
    // A refused quit must leave the window usable, not just open.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(settingsText(), before);
}

TEST_F(ShutdownTest, YesWritesThePlacesAndSwitchesInOrder) {
    moveInTwips(form.get(), 1500, 1200);
    // The file is replaced under the running window, leaving PATH alone, so that the other keys
    // are added in the order the quit writes them. VERIF and IPOS, which are not stored, come out
    // as 0 and 0, 0.
    writeSettings("[OPTIONS]\nPATH=C:\\\n");
    child<QAction>(*form, "Form1TOP")->trigger();
    // No answer is set here; the accepted close shows that the default one lets the quit go on.
    EXPECT_TRUE(requestClose());
    EXPECT_EQ(settingsText(),
              "[OPTIONS]\nPATH=C:\\\nPOS=1500, 1200\nSIZE=6315\nVERIF=0\nIPOS=0, 0\nONTOP=True\n");
}

TEST_F(ShutdownTest, MinimizedQuitWritesNoPlaceOrWidth) {
    // A minimized window has no place or width worth keeping, so POS and SIZE must stay absent.
    // VERIF and IPOS are read and written back as numbers, which drops their leading spaces.
    writeSettings("[OPTIONS]\nPATH=C:\\\nVERIF= 2\nIPOS= 3405, 2940\n");
    child<QAction>(*form, "MinForm")->trigger();
    ASSERT_TRUE(form->isMinimized());
    EXPECT_TRUE(requestClose());
    EXPECT_EQ(settingsText(), "[OPTIONS]\nPATH=C:\\\nVERIF=2\nIPOS=3405, 2940\nONTOP=False\n");
}

TEST_F(ShutdownTest, PlaySoundsIsStoredAtOnce) {
    child<QAction>(*form, "DoSounds")->trigger();
    EXPECT_FALSE(child<QAction>(*form, "DoSounds")->isChecked());
    // Read without any close in between, since this switch does not wait for the quit.
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "SOUND"), "False");
    child<QAction>(*form, "DoSounds")->trigger();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "SOUND"), "True");
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(ShutdownTest, QuitAfterALockKeepsTheUsersOwnVerify) {
    settings.WriteSetting("OPTIONS", "VERIF", " 0");
    password().load(Pick::PlainFile);
    // The dialog is opened and closed with no password typed, and the quit must still find the
    // value stored before it.
    password().unload();
    ASSERT_TRUE(requestClose());
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "0");
}

TEST_F(ShutdownTest, QuitWithALockDialogOpenKeepsTheUsersOwnVerify) {
    // A value of 2 tells the stored setting from the 0 that a quit writes when VERIF is missing.
    // The dialog is still loaded at the close, so the value has to survive without its unload.
    settings.WriteSetting("OPTIONS", "VERIF", " 2");
    password().load(Pick::PlainFile);
    ASSERT_TRUE(requestClose());
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "VERIF"), "2");
}

TEST_F(MainWindowTest, UnreadableSettingsFileIsSaidOnceAndKeptByteForByte) {
    // The two zero bytes are what makes the file unreadable here. They are added as a std::string
    // with a length, because a plain literal would end at the first of them.
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\n[FILES]\n1=C:\\a.doc,a.doc\n" +
                  std::string(2, '\0'));
    const std::string before = settingsText();
    MainWindow& f = start();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("cannot be read"), std::string::npos);
    messages.answerNext(AnswerYes);
    QCloseEvent close;
    QCoreApplication::sendEvent(&f, &close);
    // The quit was agreed to and would normally write its keys, but writing to a file that could
    // not be read would lose the user's list.
    EXPECT_EQ(settingsText(), before);
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// The first folder the user opens after a start whose stored folder the box already showed.
TEST_F(MainWindowTest, RestoreEndsWithTheStartUpEvenWhenTheFolderDidNotMove) {
    testing::makeFolder(system.onC("Docs"));
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=C:\\\n");
    MainWindow& f = start();
    EXPECT_FALSE(browser().restoringFolder());
    child<FolderBox>(f, "Dir1")->setPath("C:\\Docs");
    EXPECT_EQ(state.CurrentFolder, "C:\\Docs");
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "PATH"), "C:\\Docs");
}

TEST_F(MainWindowTest, StoredPlacesOffTheScreenPutTheWholeWindowOnIt) {
    // Each round writes the file anew and starts again on it. Two of the places exceed a 32-bit
    // int, and the width of 2000000000 goes to the nearest known one, 7815.
    for (const char* pos :
         {" 30000, 20000", " 99999999999, 5", " -99999999999, -5", " -50000, 900000"}) {
        writeSettings(std::string("[OPTIONS]\nPOS=") + pos + "\nSIZE= 2000000000\nPATH=C:\\\n");
        MainWindow& f = start();
        QSize screen = screenAreaInTwips().size();
        EXPECT_EQ(frame().formWidth(), 7815) << pos;
        EXPECT_GE(leftInTwips(&f), 0) << pos;
        // The extra 15 twips allow for one pixel lost in rounding between twips and pixels.
        EXPECT_LE(leftInTwips(&f) + frame().windowWidth(), screen.width() + 15) << pos;
        EXPECT_GE(topInTwips(&f), 0) << pos;
        EXPECT_LE(topInTwips(&f) + frame().windowHeight(), screen.height() + 15) << pos;
    }
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(MainWindowTest, LeftoverArchivesAreSaidOnceAtStartUp) {
    testing::writeTextFile(system.onC("Docs/report.doc"), "plain");
    // The literal is split because d is a hex digit and would otherwise be read as part of the
    // escape before it. This name keeps the extension behind a middle dot, while letter.ZIP drops
    // it; both forms have to be found.
    testing::writeTextFile(system.onC("Docs/report\xC2\xB7"
                                      "doc.ZIP"),
                           "archive");
    testing::writeTextFile(system.onC("Docs/letter.ZIP"), "archive");
    writeSettings(
        "[OPTIONS]\nPOS= 1305, 2370\nSIZE= 2805\nPATH=C:\\\n[FILES]\n"
        "1=C:\\Docs\\report.doc,report.doc\n2=C:\\Docs\\letter.doc,letter.doc\n");
    start();
    // Both archives are named in one box, and letter.ZIP is named although there is no letter.doc
    // beside it.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("C:\\Docs\\letter.ZIP"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("C:\\Docs\\report\xC2\xB7"
                                          "doc.ZIP"),
              std::string::npos);
    // The start only tells of an archive and leaves it on the disk, as it may hold the one copy of
    // the file.
    EXPECT_TRUE(testing::pathExists(system.onC("Docs/letter.ZIP")));
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// The middle dot in UTF-8. As a string of its own it can stand before names such as bin, whose b
// would be taken into a hex escape.
const std::string kDot = "\xC2\xB7";

// A run that never quit leaves no POS: its list is kept and looked at as a later run's is,
// in the folder where it last worked too.
TEST_F(MainWindowTest, AFirstStartWithTheListOfARunThatNeverQuitChecksIt) {
    testing::writeTextFile(system.onC("Work/huge.bin"), "plain");
    testing::writeTextFile(system.onC("Work/huge" + kDot + "bin.ZIP"), "archive cut short");
    // The two finds come by different ways: gone.doc is listed but not on the disk, while huge.bin
    // is in no entry and its archive turns up only because PATH names the folder.
    writeSettings("[OPTIONS]\nPATH=C:\\Work\n[FILES]\n1=C:\\Docs\\gone.doc,gone.doc\n");
    MainWindow& f = start();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("C:\\Docs\\gone.doc"), std::string::npos)
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("C:\\Work\\huge" + kDot + "bin.ZIP"), std::string::npos)
        << messages.shown[0].text;
    // The heading and one entry: the missing file is reported, but its entry stays in the list.
    EXPECT_EQ(child<PressListBox>(f, "List1")->count(), 2);
}

// The folder where the last lock ran is looked at with the browser's own reading of it.
TEST_F(MainWindowTest, TheLastFoldersArchivesAreSaidFromTheBrowsersReading) {
    testing::writeTextFile(system.onC("Work/d.txt"), "plain");
    testing::writeTextFile(system.onC("Work/d" + kDot + "txt.ZIP"), "cut sh");
    writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 6315\nPATH=C:\\Work\n");
    MainWindow& f = start();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("C:\\Work\\d" + kDot + "txt.ZIP"), std::string::npos);
    // The check for archives and the boxes share one reading of Work, and the archive still shows
    // in the file box beside d.txt.
    EXPECT_EQ(system.readings(system.onC("Work")), 1);
    EXPECT_EQ(child<FileBox>(f, "File1")->count(), 2);
}

}  // namespace
}  // namespace brennik
