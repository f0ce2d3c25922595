// Taking an entry off the safe list by hand, after a question: one whose safe file is gone or
// cannot be unlocked.
#include "safe/entry_removal.h"

#include "safe/entry_places.h"

#include "safe_fixture.h"

namespace brennik::testing {
namespace {

// Starts each test with two locked files, which gives a list of three rows: the heading at 0,
// a.doc at 1 and b.doc at 2.
class EntryRemovalTest : public SafeTest {
  protected:
    EntryRemovalTest() {
        for (const char* name : {"a.doc", "b.doc"}) {
            writeTextFile(system.onC(std::string("DOCS/") + name), name);
            lock("C:\\DOCS", name, "pw");
        }
        // Drops whatever the locking showed, so the counts in the tests cover only the messages of
        // the removal.
        messages.shown.clear();
    }
    // The safe file's name has the middle dot in place of the dot before the extension, and .SAFE
    // after it.
    const std::string safeOfA = system.onC("DOCS/a" + std::string(kMiddleDot) + "doc.SAFE");
};

TEST_F(EntryRemovalTest, AnEntryWhoseSafeFileStandsUnlocksToLeave) {
    ASSERT_TRUE(pathExists(safeOfA));
    EXPECT_EQ(takeEntryOffByHand(context, 1), EntryRemoval::SafeFileStands);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Unlock it to take it off"), std::string::npos);
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", "a.doc", "b.doc"}));
    EXPECT_EQ(entryFolder(context, 1), "C:\\DOCS\\");
    EXPECT_EQ(takeEntryOffByHand(context, 0), EntryRemoval::Kept) << "the heading stays";
}

TEST_F(EntryRemovalTest, AnEntryWhoseSafeFileIsGoneLeavesWithItsRecordOnYesOnly) {
    std::filesystem::remove(safeOfA);
    messages.answerNext(AnswerNo);
    EXPECT_EQ(takeEntryOffByHand(context, 1), EntryRemoval::Kept);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].style, MessageQuestionYesNo);
    EXPECT_NE(messages.shown[0].text.find("The safe file of a.doc is not at C:\\DOCS\\a"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(window.list.size(), 3u);

    messages.answerNext(AnswerYes);
    EXPECT_EQ(takeEntryOffByHand(context, 1), EntryRemoval::Removed);
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-", "b.doc"}));
    EXPECT_EQ(records(), (std::vector<std::string>{"C:\\DOCS\\b.doc,b.doc", "", "", "", ""}));
}

// A safe file that an unlock found damaged, or no safe file, cannot be unlocked: its entry may
// leave the list, and the safe file stays where it is.
TEST_F(EntryRemovalTest, AnEntryWhoseSafeFileCannotBeUnlockedLeavesAndTheSafeFileStays) {
    for (int code :
         {exitCodeOf(ArchiverExit::DamagedArchive), exitCodeOf(ArchiverExit::NotASafeFile)}) {
        archiverProcess.writesNothing = true;
        archiverProcess.exitCode = code;
        unlock(window.list[1], "pw");
        messages.shown.clear();
        messages.answerNext(AnswerYes);
        EXPECT_EQ(takeEntryOffByHand(context, 1), EntryRemoval::Removed) << code;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].style, MessageQuestionYesNo);
        EXPECT_NE(messages.shown[0].text.find("cannot be unlocked: it is damaged, or no safe "
                                              "file.\rTake "),
                  std::string::npos)
            << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find("The safe file stays where it is."),
                  std::string::npos);
    }
    EXPECT_EQ(window.list, (std::vector<std::string>{"-SAFE FILES-"}));
    EXPECT_TRUE(pathExists(safeOfA));
    EXPECT_TRUE(pathExists(system.onC("DOCS/b" + std::string(kMiddleDot) + "doc.SAFE")));
}

// The name of the file a safe file holds, as its lock named it; nothing for what no lock makes.
TEST(LockedNameTest, ReadsWhatTheLockWroteAndNothingElse) {
    const std::string dot = kMiddleDot;
    // The rows fix the rule: one middle dot with a name before it and an extension after it, then
    // .SAFE in either case. The extension keeps its own case, so photo·JPG.safe gives photo.JPG. A
    // second dot of either kind, a comma (which parts path from name in a record) or the extension
    // zip gives no name.
    const struct {
        std::string safeFile;
        const char* locked;  // "" for none
    } cases[] = {
        {"report" + dot + "doc.SAFE", "report.doc"},
        {"README" + dot + "(-).SAFE", "README.(-)"},
        {"photo" + dot + "JPG.safe", "photo.JPG"},
        {"report.SAFE", ""},
        {"a" + dot + "b" + dot + "c.SAFE", ""},
        {"a,b" + dot + "doc.SAFE", ""},
        {"." + dot + "doc.SAFE", ""},
        {dot + "doc.SAFE", ""},
        {"report" + dot + ".SAFE", ""},
        {"a.b" + dot + "doc.SAFE", ""},
        {"report" + dot + "zip.SAFE", ""},
        {"report" + dot + "doc.ZIP", ""},
    };
    for (const auto& c : cases) {
        // An absent result is turned into "" here, so the rows can write "no name" as an empty
        // string.
        EXPECT_EQ(lockedNameOf(c.safeFile).value_or(""), c.locked) << c.safeFile;
    }
}

}  // namespace
}  // namespace brennik::testing
