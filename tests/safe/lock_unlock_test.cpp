#include <algorithm>
#include <csignal>
#include <filesystem>

#include <fstream>

#include "safe_fixture.h"
#include "support/case_name.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::pathExists;
using testing::readTextFile;
using testing::SafeTest;
using testing::writeTextFile;

// The UTF-8 bytes of the middle dot, U+00B7. It takes the place of the dot before the extension in
// a safe file's name: report.doc becomes report, this dot, then doc.SAFE.
const std::string kDot = "\xC2\xB7";

// The folder is given in two forms because the lock takes a Windows path while the file checks
// need a host path. hostFolder is empty for the root and otherwise ends in a slash, since the file
// name is appended to it directly.
struct NamingCase {
    const char* name;
    const char* folder;      // Windows folder of the file
    const char* hostFolder;  // the same below drive C:
    const char* fileName;
    const char* safeFile;  // host path below C: of the new safe file
    // The value expected under key 1 of FILES: the full Windows path, a comma, then the entry.
    const char* record;
    // The name shown in the list. It differs from fileName when the file has no extension: README
    // is listed as README.(-).
    const char* entry;
};

// GoogleTest builds a new fixture for each case, so the record to check is the first one, under
// key 1, in all of them.
class NamingTest : public SafeTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(NamingTest, LockNamesTheSafeFileAndTheRecord) {
    const NamingCase& c = GetParam();
    writeTextFile(system.onC(std::string(c.hostFolder) + c.fileName), "plain bytes");
    lock(c.folder, c.fileName, "pw");
    EXPECT_TRUE(pathExists(system.onC(c.safeFile))) << c.safeFile;
    EXPECT_FALSE(pathExists(system.onC(std::string(c.hostFolder) + c.fileName)));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), c.record);
    // The heading takes the first row, so one locked file gives two rows. The size checks in the
    // other tests count it too: a size of 1 means that no file is listed.
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", c.entry}));
    EXPECT_EQ(state.SelectedName, c.entry);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window.refreshes, 1);
    expectSettled();
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamingTest,
    ::testing::Values(NamingCase{"InTheRoot", "C:\\", "", "report.doc",
                                 "report\xC2\xB7"
                                 "doc.SAFE",
                                 "C:\\report.doc,report.doc", "report.doc"},
                      NamingCase{"NoExtension", "C:\\DOCS", "DOCS/", "README",
                                 "DOCS/README\xC2\xB7(-).SAFE", "C:\\DOCS\\README.(-),README.(-)",
                                 "README.(-)"},
                      NamingCase{"FolderEndingInBackslash", "C:\\DOCS\\", "DOCS/", "report.doc",
                                 "DOCS/report\xC2\xB7"
                                 "doc.SAFE",
                                 "C:\\DOCS\\report.doc,report.doc", "report.doc"}),
    testing::CaseName());

// ".(-)" is the lock's own mark of a file without extension: a file whose own name ends so would
// come back under another name, beside which a file of that name may stand.
TEST_F(SafeTest, ANameEndingInTheLocksOwnMarkIsRefusedBeforeAnythingMoves) {
    writeTextFile(system.onC("DOCS/README.(-)"), "a file of that very name");
    writeTextFile(system.onC("DOCS/README"), "another file");
    lock("C:\\DOCS", "README.(-)", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "README.(-) ends in \".(-)\", the ending Brennik gives a file without extension "
              "while it is locked:\rit would come back as README.\rRename it, then lock it.");
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_EQ(readTextFile(system.onC("DOCS/README.(-)")), "a file of that very name");
    EXPECT_EQ(readTextFile(system.onC("DOCS/README")), "another file");
    EXPECT_EQ(window.list.size(), 1u);
    expectSettled();
}

TEST_F(SafeTest, LockRunsTheArchiverWithTheBusyCaptionAndTheKeysFollowTheList) {
    testing::makeFolder(system.onC("DOCS"));
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) {
        writeTextFile(system.onC(std::string("DOCS/") + name), name);
        lock("C:\\DOCS", name, "pw");
    }
    // The add names the archive without .ZIP, which the archiver appends itself. The password is
    // not part of the line; the option names descriptor 3 as its source.
    EXPECT_EQ(archiverProcess.lines[0],
              "PKZip25.exe -add -PASSWORD-FD=3 \"C:\\DOCS\\a" + kDot + "doc\" \"C:\\DOCS\\a.doc\"");
    // The first two captions belong to the first lock: the busy text, then the program's own
    // caption put back.
    EXPECT_EQ(window.captions[0], " Processing - One moment please...");
    EXPECT_EQ(window.captions[1], "Brennik");
    // Each lock waits for the archiver at least its first pause, with no input taken meanwhile.
    int waited = 0;
    // The pauses are summed, so their number and split stay free; three locks must reach 9000
    // together.
    for (int sleep : clock.sleeps) waited += sleep;
    EXPECT_GE(waited, 3 * 3000);
    // The list holds three records here, and the two places after them read as empty.
    EXPECT_EQ(records(), (std::vector<std::string>{"C:\\DOCS\\a.doc,a.doc", "C:\\DOCS\\b.doc,b.doc",
                                                   "C:\\DOCS\\c.doc,c.doc", "", ""}));
    // The number passed is one higher than the entry's place, so 2 stands for the first entry and
    // 4 for the third. The second and third keys are expected with a leading space, the first
    // without.
    EXPECT_EQ(safeListKey(2), "1");
    EXPECT_EQ(safeListKey(3), " 2");
    EXPECT_EQ(safeListKey(4), " 3");
}

TEST_F(SafeTest, FailedLockKeepsThePlainFileAndTakesTheEntryOffAgain) {
    writeTextFile(system.onC("report.doc"), "plain");
    // The archiver starts without error but leaves no archive, so the lock has to notice the
    // missing file before it removes the plain one.
    archiverProcess.writesNothing = true;
    lock("C:\\", "report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "report.doc is in use.\rClose report.doc in the\rapplication where you have been\r"
              "using it and try encrypting again.");
    EXPECT_EQ(messages.shown[0].style, MessageExclamation);
    EXPECT_EQ(messages.shown[0].title, "Brennik");
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain");
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-"}));
    EXPECT_EQ(records()[0], "");
    // A lock that works refreshes the window once, as the naming cases show; a failed one must
    // not.
    EXPECT_EQ(window.refreshes, 0);
    expectSettled();
}

TEST_F(SafeTest, LockOntoAnExistingSafeFileTouchesNeitherFile) {
    writeTextFile(system.onC("report.doc"), "new plain");
    // This is the name the new archive would get at the end of the lock. The clash has to be found
    // before the archiver runs, which the empty command list and the absent ZIP below confirm.
    writeTextFile(system.onC("report" + kDot + "doc.SAFE"), "older safe file");
    lock("C:\\", "report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "A safe file named report" + kDot +
                                          "doc.SAFE already exists\rin C:\\.\rreport.doc was not "
                                          "locked; no file was changed.");
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "new plain");
    EXPECT_EQ(readTextFile(system.onC("report" + kDot + "doc.SAFE")), "older safe file");
    EXPECT_FALSE(pathExists(system.onC("report" + kDot + "doc.ZIP")));
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_EQ(window.list.size(), 1u);
}

TEST_F(SafeTest, MissingArchiverShowsItsPageAndChangesNoFile) {
    // Takes the archiver's program file away, so the lock must stop before it sets the busy
    // caption; that is why no caption at all is expected.
    fs::remove(programFolder + "/pkzip25");
    writeTextFile(system.onC("report.doc"), "plain");
    lock("C:\\", "report.doc", "pw");
    EXPECT_EQ(window.helpPages, (std::vector<std::string>{"BRK009|Whoopsie!|first"}));
    EXPECT_TRUE(window.captions.empty());
    EXPECT_EQ(window.list.size(), 1u);
    EXPECT_TRUE(pathExists(system.onC("report.doc")));
    expectSettled();
}

TEST_F(SafeTest, EmptyPasswordOnlyClosesTheDialog) {
    writeTextFile(system.onC("report.doc"), "plain");
    lock("C:\\", "report.doc", "");
    unlock("report.doc", "");
    // One unload for the lock and one for the unlock. The pointer was not changed either, so
    // neither of them got as far as starting work.
    EXPECT_EQ(window.unloads, 2);
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_TRUE(pointer.changes.empty());
}

TEST_F(SafeTest, FileWhoseRecordWouldNotReadBackIsRefusedBeforeAnythingChanges) {
    // A record is split at its comma, so a comma inside the folder would make it read back as a
    // different path and entry.
    testing::makeFolder(system.onC("a,b"));
    writeTextFile(system.onC("a,b/x.doc"), "x");
    lock("C:\\a,b", "x.doc", "pw");
    // With "C:\" before it and a backslash after it the folder takes 3 + 95 + 1 = 99 characters,
    // so any file name carries the path past the 99 that the message speaks of.
    std::string longFolder(95, 'd');
    testing::makeFolder(system.onC(longFolder));
    writeTextFile(system.onC(longFolder + "/README"), "r");
    lock("C:\\" + longFolder, "README", "pw");
    ASSERT_EQ(messages.shown.size(), 2u);
    // A position of 0 means that the message starts with these words, not just that it contains
    // them.
    EXPECT_EQ(messages.shown[0].text.find("x.doc cannot be locked:\r"), 0u);
    EXPECT_NE(messages.shown[0].text.find("comma"), std::string::npos);
    EXPECT_NE(messages.shown[1].text.find("99 characters"), std::string::npos);
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_TRUE(pathExists(system.onC(longFolder + "/README")));
    EXPECT_TRUE(pointer.changes.empty());
}

// Starts each test with a.doc, b.doc and c.doc locked in DOCS under the password pw. Their records
// have keys 1 to 3 and the list has four rows, the heading among them.
class UnlockTest : public SafeTest {
  protected:
    void SetUp() override {
        testing::makeFolder(system.onC("DOCS"));
        for (const char* name : {"a.doc", "b.doc", "c.doc"}) {
            writeTextFile(system.onC(std::string("DOCS/") + name), std::string("bytes of ") + name);
            lock("C:\\DOCS", name, "pw");
        }
        // Drops the pauses and captions of the three locks, so that a test sees those of its own
        // unlock. The archiver's command lines are kept, so counts of them start at three.
        clock.sleeps.clear();
        window.captions.clear();
    }
};

// a.doc has the first of three records, so b.doc and c.doc must each move up one key; otherwise
// key 1 would be left empty in front of them.
TEST_F(UnlockTest, RestoresTheFileAndClosesTheHole) {
    unlock("a.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/a.doc")), "bytes of a.doc");
    EXPECT_FALSE(pathExists(system.onC("DOCS/a" + kDot + "doc.SAFE")));
    // The archiver unpacks from a.ZIP, so after a successful unlock the archive must be gone under
    // that name as well as under its safe name.
    EXPECT_FALSE(pathExists(system.onC("DOCS/a.ZIP")));
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", "b.doc", "c.doc"}));
    EXPECT_EQ(records(), (std::vector<std::string>{"C:\\DOCS\\b.doc,b.doc", "C:\\DOCS\\c.doc,c.doc",
                                                   "", "", ""}));
    // The last line is the unlock's extract; the three adds of the set-up stand before it.
    EXPECT_EQ(archiverProcess.lines.back(),
              "PKZip25.exe -extract -PASSWORD-FD=3 \"C:\\DOCS\\a.ZIP\"");
    // The archiver is handed the typed password with more characters after it. Lock and unlock
    // must build this text in the same way, or archives made by the one would not open in the
    // other.
    EXPECT_EQ(archiverProcess.secrets.back(), "pwwR8&");
    EXPECT_EQ(window.browserMoves, (std::vector<std::string>{"C:|C:\\DOCS\\"}));
    // The folder kept in the state ends in a backslash, while the one the file system reports does
    // not. Code that joins a file name to either has to allow for that.
    EXPECT_EQ(state.CurrentFolder, "C:\\DOCS\\");
    EXPECT_EQ(system.files().currentFolder(), "C:\\DOCS");
    EXPECT_EQ(clock.sleeps, (std::vector<int>{3000, 500}));
    EXPECT_TRUE(messages.shown.empty());
    expectSettled();
}

// c.doc has the last record, so nothing behind it has to move up and its key simply becomes empty.
TEST_F(UnlockTest, LastEntryLeavesAnEmptyKeyWithoutCompacting) {
    unlock("c.doc", "pw");
    EXPECT_EQ(records(), (std::vector<std::string>{"C:\\DOCS\\a.doc,a.doc", "C:\\DOCS\\b.doc,b.doc",
                                                   "", "", ""}));
    EXPECT_EQ(window.list.size(), 3u);
}

TEST_F(UnlockTest, NoExtensionEndingIsDroppedAgain) {
    writeTextFile(system.onC("DOCS/README"), "read me");
    lock("C:\\DOCS", "README", "pw");
    // The unlock is given the name in the list, with the ending, and not the name the file had
    // before it was locked.
    unlock("README.(-)", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/README")), "read me");
    EXPECT_FALSE(pathExists(system.onC("DOCS/README.(-)")));
    // The selected name has to follow the rename back to README, or it would point at a file that
    // no longer exists.
    EXPECT_EQ(state.SelectedName, "README");
}

// Where a step's change to a name must outlast a power cut before the next step, the folder is
// flushed between them: the safe name before the plain file goes; the archive's deletion and
// the name without ".(-)" before the record goes.
TEST_F(UnlockTest, EachStepIsFlushedBeforeTheNextDependsOnIt) {
    auto placeOf = [&](const std::string& step) {
        const auto& journal = system.journal();
        auto found = std::find(journal.begin(), journal.end(), step);
        EXPECT_NE(found, journal.end()) << step;
        return found - journal.begin();
    };
    writeTextFile(system.onC("DOCS/README"), "read me");
    system.forgetReadings();
    lock("C:\\DOCS", "README", "pw");
    const std::string safe = "README" + kDot + "(-).SAFE";
    auto renamed = placeOf("rename README" + kDot + "(-).ZIP " + safe);
    auto hidden = placeOf("rename README.(-) " + wipeName());
    auto removed = placeOf("remove " + wipeName());
    const auto& locked = system.journal();
    auto flushed = std::find(locked.begin() + renamed, locked.end(), "sync DOCS");
    EXPECT_LT(flushed - locked.begin(), hidden) << "no flush between the rename and the unlink";
    flushed = std::find(locked.begin() + hidden, locked.end(), "sync DOCS");
    EXPECT_LT(flushed - locked.begin(), removed) << "no flush before the overwrite";
    EXPECT_EQ(locked.back(), "sync DOCS") << "the removal is not flushed";

    system.forgetReadings();
    unlock("README.(-)", "pw");
    auto shortened = placeOf("rename README.(-) README");
    auto archiveGone = placeOf("remove README.ZIP");
    const auto& journal = system.journal();
    auto lastChange = std::max(shortened, archiveGone);
    auto flush = std::find(journal.begin() + lastChange, journal.end(), "sync DOCS");
    ASSERT_NE(flush, journal.end());
    auto save = std::find_if(journal.begin(), journal.end(), [](const std::string& step) {
        return step.starts_with("rename Brennik.ini.tmp-");
    });
    EXPECT_LT(flush, save) << "the record went before the folder was flushed";
}

TEST_F(UnlockTest, FolderWhoseNameHoldsADotWorks) {
    // README has no dot of its own, so a search for the extension over the whole path would find
    // the one in MY.DOCS and take the file to have an extension already.
    testing::makeFolder(system.onC("MY.DOCS"));
    writeTextFile(system.onC("MY.DOCS/README"), "dotted");
    lock("C:\\MY.DOCS", "README", "pw");
    unlock("README.(-)", "pw");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(readTextFile(system.onC("MY.DOCS/README")), "dotted");
}

TEST_F(UnlockTest, WrongPasswordWarnsThenASecondEndsTheProgram) {
    unlock("b.doc", "wrong");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "   Warning!\rIncorrect Password!\r\rThis program will shut down if\r"
              "a second attempt also fails!");
    EXPECT_EQ(messages.shown[0].style, MessageExclamation);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].name, "alarm.wav");
    EXPECT_EQ(sound.played[0].mode, PlayMode::ReturnAtOnce);
    EXPECT_EQ(state.FailedAttempts, 1);
    EXPECT_TRUE(pathExists(system.onC("DOCS/b" + kDot + "doc.SAFE")));
    // The archive must be back under its safe name after the failure, with nothing left under the
    // name it was unpacked from.
    EXPECT_FALSE(pathExists(system.onC("DOCS/b.ZIP")));
    EXPECT_EQ(window.list.size(), 4u);
    expectSettled();

    // A different file on purpose: failures are counted for the whole program and not for each
    // file, so this one is the second.
    unlock("c.doc", "wrong too");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "   Warning!\rSecond attempt failed.\r\rThis program will now shut down.");
    EXPECT_EQ(messages.shown[1].style, MessageCritical);
    EXPECT_EQ(sound.played[1].name, "goodbye.wav");
    // This sound plays to its end before the call returns, since the program ends next; the alarm
    // of the first failure can play on while the program runs.
    EXPECT_EQ(sound.played[1].mode, PlayMode::ToTheEnd);
    // The fixture counts the request to end, so the test process goes on.
    EXPECT_EQ(end.ends, 1);
    EXPECT_TRUE(pathExists(system.onC("DOCS/c" + kDot + "doc.SAFE")));
}

// The count goes 1, 0, 1. Without the reset the last unlock would be the second failure and would
// end the program.
TEST_F(UnlockTest, SuccessBetweenTwoFailuresResetsTheCount) {
    unlock("a.doc", "wrong");
    unlock("a.doc", "pw");
    EXPECT_EQ(state.FailedAttempts, 0);
    unlock("b.doc", "wrong");
    EXPECT_EQ(end.ends, 0);
    EXPECT_EQ(state.FailedAttempts, 1);
}

// An archiver that something else ended (the system's out-of-memory killer, a kill by hand) is
// said as such, by its signal, and counts nothing.
TEST_F(UnlockTest, AnArchiverEndedByASignalIsSaidAsSuchAndCountsNothing) {
    archiverProcess.writesNothing = true;
    archiverProcess.exitCode = 128 + SIGKILL;
    unlock("b.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The archiver could not unpack b.doc (it was ended by SIGKILL before it was "
              "done).\rC:\\DOCS\\b" +
                  kDot + "doc.SAFE is kept as it was; no failed attempt was counted.");
    EXPECT_EQ(state.FailedAttempts, 0);
    EXPECT_TRUE(sound.played.empty());

    messages.shown.clear();
    writeTextFile(system.onC("report.doc"), "plain");
    lock("C:\\", "report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("(it was ended by SIGKILL before it was done)"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain");
}

TEST_F(UnlockTest, ASafeFileTheUserMayNotReadIsSaidByNameAndRight) {
    archiverProcess.writesNothing = true;
    archiverProcess.exitCode = exitCodeOf(ArchiverExit::NoReadAccess);
    unlock("b.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "C:\\DOCS\\b" + kDot +
                  "doc.SAFE\rcannot be read: you have no right to read it (its permissions let "
                  "another user, or no one, read it).\rNo file was changed; no failed attempt "
                  "was counted.");
    EXPECT_EQ(state.FailedAttempts, 0);
}

// A full disk or no right to write is no wrong password: no count, no alarm, no end.
TEST_F(UnlockTest, AnExtractThatFailsForAnotherReasonIsSaidAsItIs) {
    for (int code : {exitCodeOf(ArchiverExit::DiskFull), exitCodeOf(ArchiverExit::NoWriteAccess)}) {
        messages.shown.clear();
        // No file appears, just as with a wrong password, so the exit code is what tells the two
        // apart.
        archiverProcess.writesNothing = true;
        archiverProcess.exitCode = code;
        unlock("b.doc", "pw");
        ASSERT_EQ(messages.shown.size(), 1u) << code;
        EXPECT_EQ(messages.shown[0].text, "The archiver could not unpack b.doc (" +
                                              archiverEndText(code) + ").\rC:\\DOCS\\b" + kDot +
                                              "doc.SAFE is kept as it was.");
        EXPECT_EQ(messages.shown[0].style, MessageExclamation);
        EXPECT_EQ(state.FailedAttempts, 0);
        EXPECT_TRUE(sound.played.empty());
        EXPECT_EQ(end.ends, 0);
        // The scripted archive holds the file's bytes as they are, so finding them in the safe
        // file shows that its content survived.
        EXPECT_NE(readTextFile(system.onC("DOCS/b" + kDot + "doc.SAFE")).find("bytes of b.doc"),
                  std::string::npos);
        EXPECT_FALSE(pathExists(system.onC("DOCS/b.ZIP")));
        EXPECT_EQ(window.list.size(), 4u);
        expectSettled();
    }
}

TEST_F(UnlockTest, MessagesForADriveThatIsGoneAMovedSafeFileAndAMissingRecord) {
    // Writes a record straight into the settings, behind the three of the set-up. The list has to
    // be loaded again to show it.
    settings.WriteSetting("FILES", "4", "D:\\x.doc,x.doc");
    safeList.load();
    unlock("x.doc", "pw");
    fs::remove(system.onC("DOCS/b" + kDot + "doc.SAFE"));
    unlock("b.doc", "pw");
    unlock("nothing.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Drive for D:\\x.doc\ris not ready or available.");
    EXPECT_EQ(messages.shown[0].style, MessageExclamation);
    EXPECT_EQ(messages.shown[1].text,
              "C:\\DOCS\\b" + kDot + "doc.SAFE\rHas been moved or deleted.");
    EXPECT_EQ(messages.shown[1].style, MessageCritical);
    EXPECT_EQ(messages.shown[1].title, "Brennik");
    EXPECT_NE(messages.shown[2].text.find("nothing.doc"), std::string::npos);
    EXPECT_EQ(state.FailedAttempts, 0);
    // The heading, the three files of the set-up and x.doc: a failed unlock takes no entry off,
    // even when its safe file is gone.
    EXPECT_EQ(window.list.size(), 5u);
    expectSettled();
}

// An archive of the user's own under the name the unlock unpacks from is said by name, not
// taken for a missing safe file; nothing changes and nothing is counted.
TEST_F(UnlockTest, AFileUnderTheArchivesNameIsSaidByName) {
    // b.doc is unpacked from b.ZIP, the name with its extension replaced, so an ordinary archive
    // of the user's can be in the way.
    writeTextFile(system.onC("DOCS/b.ZIP"), "the user's own archive");
    unlock("b.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "C:\\DOCS\\b.ZIP stands where C:\\DOCS\\b" + kDot +
                                          "doc.SAFE\ris unpacked from, so it cannot be unlocked "
                                          "now.\rMove or rename C:\\DOCS\\b.ZIP, then unlock "
                                          "again.\rNo file was changed.");
    EXPECT_EQ(readTextFile(system.onC("DOCS/b.ZIP")), "the user's own archive");
    EXPECT_TRUE(pathExists(system.onC("DOCS/b" + kDot + "doc.SAFE")));
    EXPECT_EQ(state.FailedAttempts, 0);
    EXPECT_EQ(window.list.size(), 4u);
    expectSettled();
}

TEST_F(UnlockTest, OverwriteQuestionNoChangesNothingYesNeedsANewFile) {
    writeTextFile(system.onC("DOCS/a.doc"), "a new file of that name");
    messages.answerNext(AnswerNo);
    unlock("a.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "C:\\DOCS\\a.doc\r already exists!  OVERWRITE?");
    EXPECT_EQ(messages.shown[0].style, MessageExclamationYesNo);
    // These are the three adds of the set-up; answering No must stop the unlock before an extract
    // is started.
    EXPECT_TRUE(archiverProcess.lines.size() == 3u);

    // This unlock gets past the question but fails on the password. The file already under the
    // name must survive, and its presence must not be taken as a sign that the extract worked.
    unlock("a.doc", "wrong");
    EXPECT_EQ(readTextFile(system.onC("DOCS/a.doc")), "a new file of that name");
    EXPECT_TRUE(pathExists(system.onC("DOCS/a" + kDot + "doc.SAFE"))) << "the archive is kept";
    EXPECT_EQ(window.list.size(), 4u);
    EXPECT_EQ(state.FailedAttempts, 1);

    unlock("a.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/a.doc")), "bytes of a.doc");
    EXPECT_EQ(window.list.size(), 3u);
}

TEST_F(UnlockTest, SameNameInTwoFoldersTakesTheFirstRecord) {
    testing::makeFolder(system.onC("OTHER"));
    writeTextFile(system.onC("OTHER/a.doc"), "other a");
    // The fourth record, with the same entry name as the first. An unlock is given the name alone,
    // so it takes the record with the lowest key, and this one then moves from key 4 to key 3.
    lock("C:\\OTHER", "a.doc", "pw");
    unlock("a.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/a.doc")), "bytes of a.doc");
    EXPECT_TRUE(pathExists(system.onC("OTHER/a" + kDot + "doc.SAFE")));
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", "b.doc", "c.doc", "a.doc"}));
    EXPECT_EQ(records()[2], "C:\\OTHER\\a.doc,a.doc");
}

// Names whose record would not read back exactly are refused before anything changes.
TEST_F(SafeTest, NamesTheSafeListCannotKeepAreRefusedAndNothingChanges) {
    // A space or tab at the end would not survive the reading of the settings, and a line break
    // would end the record early. The last name would even add a line that reads as key 2 with a
    // path of its own, which is why key 2 is checked below.
    const char* names[] = {"notes.txt ", "notes.txt\t", "two\nlines.txt", "x.txt\r2=C:\\y.txt"};
    for (const char* name : names) {
        messages.shown.clear();
        writeTextFile(system.onC(name), "plain");
        lock("C:\\", name, "pw");
        ASSERT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_NE(messages.shown[0].text.find("cannot be locked"), std::string::npos) << name;
        EXPECT_EQ(readTextFile(system.onC(name)), "plain") << name;
        EXPECT_TRUE(archiverProcess.lines.empty()) << name;
        EXPECT_EQ(settings.ReadSetting("FILES", "2"), "") << name;
    }
    EXPECT_EQ(window.list.size(), 1u);
}

// A wrong password never deletes a locked tool.exe, whatever stands beside it.
TEST_F(SafeTest, WrongPasswordKeepsTheSafeFileOfAnExeBesideItsNamesake) {
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/tool.exe"), "the only copy");
    lock("C:\\DOCS", "tool.exe", "pw");
    // Stops the test here if the plain file is still there, since the checks below mean something
    // just when the safe file is the sole copy.
    ASSERT_FALSE(pathExists(system.onC("DOCS/tool.exe")));
    // The name tool.exe would have without its ending. Finding it must not pass for proof that the
    // extract restored the file.
    writeTextFile(system.onC("DOCS/tool"), "another file");
    unlock("tool.exe", "wrong");
    EXPECT_TRUE(pathExists(system.onC("DOCS/tool" + kDot + "exe.SAFE")));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\tool.exe,tool.exe");
    EXPECT_EQ(window.list.size(), 2u);
    unlock("tool.exe", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/tool.exe")), "the only copy");
}

// Locking again in the folder that an unlock left ends in one separator, and records that an
// older run stored with two still unlock.
TEST_F(SafeTest, UnlockThenLockKeepsOneSeparator) {
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/report.doc"), "report");
    lock("C:\\DOCS", "report.doc", "pw");
    unlock("report.doc", "pw");
    ASSERT_EQ(state.CurrentFolder, "C:\\DOCS\\");
    // The unlock left a folder that ends in a backslash, so the lock must not add another when it
    // joins the name.
    lock(state.CurrentFolder, "report.doc", "pw");
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\report.doc,report.doc");
    // The list is not loaded again, but it still fits, because the entry's name is the same and
    // just the path differs.
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\\\report.doc,report.doc");
    unlock("report.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), "report");
    EXPECT_EQ(state.CurrentFolder, "C:\\DOCS\\");
}

// A settings file that cannot be read keeps its records: no lock is made that it could not list.
TEST_F(SafeTest, UnreadableSettingsRefuseTheLock) {
    // A folder in the settings file's place exists but cannot be read as a file, and this holds
    // whatever rights the test runs with.
    std::filesystem::create_directories(settingsPath());
    writeTextFile(system.onC("report.doc"), "plain");
    lock("C:\\", "report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("settings file cannot be read"), std::string::npos);
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain");
    EXPECT_TRUE(archiverProcess.lines.empty());
}

// An archive left by an interrupted lock is never taken for this run's.
TEST_F(SafeTest, LeftoverArchiveRefusesTheLockAndStaysAsItWas) {
    writeTextFile(system.onC("report.doc"), "newest content");
    // The leftover has the very name this lock's add would write, so after a failed add it could
    // pass for a new archive and the newer plain file would be lost.
    writeTextFile(system.onC("report" + kDot + "doc.ZIP"), "older archive");
    lock("C:\\", "report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("report" + kDot + "doc.ZIP from an earlier lock"),
              std::string::npos);
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "newest content");
    EXPECT_EQ(readTextFile(system.onC("report" + kDot + "doc.ZIP")), "older archive");
    EXPECT_FALSE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "");
}

// Another program writes the plain file after the archiver read it: both copies stay.
TEST_F(SafeTest, PlainFileWrittenDuringTheLockIsKeptWithItsSafeFile) {
    writeTextFile(system.onC("report.doc"), "what the archiver read");
    // The scripted archiver reads the file as it starts, so text appended during a pause of the
    // lock is missing from the archive. Removing the plain file then would lose it.
    clock.onSleep = [&](int) {
        if (clock.sleeps.size() == 1) {
            std::ofstream(system.onC("report.doc"), std::ios::app) << " and more";
        }
    };
    lock("C:\\", "report.doc", "pw");
    expectReportNotLocked("changed while it was being locked", "what the archiver read and more");
    EXPECT_TRUE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
}

// A lock cannot protect a file through a link or a file with other names.
TEST_F(SafeTest, LinksAndFilesWithOtherNamesAreRefused) {
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/target.doc"), "the real file");
    std::filesystem::create_symlink(system.onC("DOCS/target.doc"), system.onC("DOCS/link.doc"));
    writeTextFile(system.onC("DOCS/twice.doc"), "two names");
    // Gives the file a second name. Removing twice.doc would leave the same content readable under
    // again.doc.
    std::filesystem::create_hard_link(system.onC("DOCS/twice.doc"), system.onC("DOCS/again.doc"));
    for (const char* name : {"link.doc", "twice.doc"}) {
        messages.shown.clear();
        lock("C:\\DOCS", name, "pw");
        ASSERT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_TRUE(archiverProcess.lines.empty()) << name;
    }
    // The messages are cleared in each round, so this one is about twice.doc, the last name tried.
    EXPECT_NE(messages.shown[0].text.find("other names"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(system.onC("DOCS/link.doc")));
    EXPECT_EQ(readTextFile(system.onC("DOCS/twice.doc")), "two names");
}

// The archive is this run's only when the archiver says its add worked.
TEST_F(SafeTest, AnAddTheArchiverReportsFailedLocksNothing) {
    // A failing exit code, then no exit code at all: an end that cannot be told counts as a failed
    // add.
    for (std::optional<int> code : {std::optional<int>(5), std::optional<int>()}) {
        messages.shown.clear();
        writeTextFile(system.onC("report.doc"), "plain");
        // The scripted archiver still writes a full archive whatever this code is, so the
        // archive's existence must not be enough to remove the plain file.
        archiverProcess.exitCode = code;
        lock("C:\\", "report.doc", "pw");
        expectReportNotLocked("could not pack report.doc", "plain");
        EXPECT_FALSE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
        // What the failed add left is not taken up by the next lock either.
        std::filesystem::remove(system.onC("report" + kDot + "doc.ZIP"));
    }
}

// README is locked as README.(-): a file of that name beside it is never packed in its place.
TEST_F(SafeTest, ANoExtensionFileBesideItsDotDashTwinIsRefusedBeforeAnythingMoves) {
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/README"), "the dropped file");
    // On POSIX systems a rename replaces a file already under the new name without asking, so this
    // clash has to be found before README is renamed.
    writeTextFile(system.onC("DOCS/README.(-)"), "another file");
    lock("C:\\DOCS", "README", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "README cannot be locked while README.(-) stands beside it\rin C:\\DOCS: README is "
              "renamed to README.(-) while it is locked.\rRename one of them, then lock again. "
              "No file was changed.");
    EXPECT_EQ(readTextFile(system.onC("DOCS/README")), "the dropped file");
    EXPECT_EQ(readTextFile(system.onC("DOCS/README.(-)")), "another file");
    EXPECT_TRUE(archiverProcess.lines.empty());
    EXPECT_EQ(window.list.size(), 1u);
    expectSettled();
}

// Leaves DOCS with the safe file of one README and a newer README beside it. The two hold
// different text, so a test can tell which one it reads. The archiver has run once.
class NoExtensionUnlockTest : public SafeTest {
  protected:
    void SetUp() override {
        testing::makeFolder(system.onC("DOCS"));
        writeTextFile(system.onC("DOCS/README"), "locked text");
        lock("C:\\DOCS", "README", "pw");
        writeTextFile(system.onC("DOCS/README"), "a newer README");
    }
};

// The file comes back as README.(-) and must take the name README, which another file has.
TEST_F(NoExtensionUnlockTest, AFileUnderThePlainNameIsAskedAboutAndNoKeepsEverything) {
    messages.answerNext(AnswerNo);
    unlock("README.(-)", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "C:\\DOCS\\README\r already exists!  OVERWRITE?");
    EXPECT_EQ(messages.shown[0].style, MessageExclamationYesNo);
    // The one line is the set-up's add.
    EXPECT_EQ(archiverProcess.lines.size(), 1u) << "no extract";
    EXPECT_EQ(readTextFile(system.onC("DOCS/README")), "a newer README");
    EXPECT_TRUE(pathExists(system.onC("DOCS/README" + kDot + "(-).SAFE")));
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", "README.(-)"}));
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\README.(-),README.(-)");
}

TEST_F(NoExtensionUnlockTest, YesPutsTheFileBackUnderItsOwnName) {
    messages.answerNext(AnswerYes);
    unlock("README.(-)", "pw");
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(readTextFile(system.onC("DOCS/README")), "locked text");
    EXPECT_FALSE(pathExists(system.onC("DOCS/README.(-)")));
    EXPECT_EQ(window.list.size(), 1u);
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "");
    EXPECT_EQ(state.SelectedName, "README");
}

// Never listed under a name the file does not have: when it cannot take its own, the safe file
// and the entry stay, and the user is told where the restored copy is.
TEST_F(NoExtensionUnlockTest, APlainNameThatCannotBeFreedKeepsTheEntry) {
    std::filesystem::remove(system.onC("DOCS/README"));
    // A file cannot be renamed onto a folder, and the file inside keeps the folder from being
    // removed as an empty one. The one message expected below is the failure; no question about
    // overwriting comes before it.
    testing::makeFolder(system.onC("DOCS/README"));
    writeTextFile(system.onC("DOCS/README/inside.txt"), "a folder in the way");
    unlock("README.(-)", "pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "C:\\DOCS\\README.(-) was restored, but it could not take "
              "the name\rC:\\DOCS\\README.\rThe safe file C:\\DOCS\\README" +
                  kDot + "(-).SAFE\rand its entry in the safe list are kept.");
    EXPECT_TRUE(pathExists(system.onC("DOCS/README" + kDot + "(-).SAFE")));
    // The archive goes back to its safe name even though the extract worked, so the entry that is
    // kept still leads to a safe file.
    EXPECT_FALSE(pathExists(system.onC("DOCS/README.ZIP")));
    EXPECT_EQ(readTextFile(system.onC("DOCS/README.(-)")), "locked text");
    EXPECT_EQ(window.list.size(), 2u);
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\README.(-),README.(-)");
    EXPECT_EQ(state.FailedAttempts, 0);
}

// An archiver whose end cannot be told is no wrong password: nothing counted, nothing ended.
TEST_F(SafeTest, AnUnlockWhoseArchiverEndCannotBeToldCountsNoAttempt) {
    writeTextFile(system.onC("report.doc"), "plain");
    lock("C:\\", "report.doc", "pw");
    archiverProcess.exitCode = std::nullopt;
    archiverProcess.writesNothing = true;
    // Two rounds, because a second counted failure would end the program.
    for (int attempt = 0; attempt < 2; ++attempt) unlock("report.doc", "pw");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              "The archiver's end could not be told, so report.doc was "
              "not unlocked.\rC:\\report" +
                  kDot +
                  "doc.SAFE is kept as it was; no failed attempt was "
                  "counted.");
    EXPECT_EQ(state.FailedAttempts, 0);
    EXPECT_EQ(end.ends, 0);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_EQ(window.list.size(), 2u);
}

// The safe list's record is written before the plain file goes; a record that cannot be saved
// is said as such, and the plain file stays.
TEST_F(SafeTest, ALockWhoseRecordCannotBeSavedKeepsThePlainFile) {
    writeTextFile(system.onC("report.doc"), "plain");
    clock.onSleep = [&](int) {
        // The settings become read-only while the lock is under way, so the trouble shows when the
        // record is saved and not as a refusal at the start.
        if (clock.sleeps.size() == 2) {
            std::filesystem::permissions(settingsPath(), std::filesystem::perms::owner_read);
        }
    };
    // The file must exist before the hook runs, since changing the permissions of a missing file
    // throws.
    writeTextFile(settingsPath(), "[OPTIONS]\n");
    lock("C:\\", "report.doc", "pw");
    expectReportNotLocked("the safe list could not be saved", "plain");
    // The new safe file is taken away again; without a record no entry in the list would lead to
    // it.
    EXPECT_FALSE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
}

// After an operation the password lives only in the request, which wipes itself.
TEST_F(SafeTest, NoCopyOfThePasswordOutlivesALockOrAnUnlock) {
    writeTextFile(system.onC("report.doc"), "plain");
    // Set by hand before each operation, so that the check for an empty password afterwards has
    // something to find if the wipe is left out.
    state.Password = "pw";
    lock("C:\\", "report.doc", "pw");
    EXPECT_EQ(state.Password, "");
    state.Password = "pw";
    unlock("report.doc", "pw");
    EXPECT_EQ(state.Password, "");
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain");
}

}  // namespace
}  // namespace brennik
