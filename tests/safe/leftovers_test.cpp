#include "safe/leftovers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "safe/name_index.h"
#include "safe_fixture.h"

namespace brennik {
namespace {

using testing::pathExists;
using testing::readTextFile;
using testing::SafeTest;
using testing::writeTextFile;

const std::string kDot = "\xC2\xB7";

// What the start-up finds of each file in a record's folder.
enum class Found { Reported, Removed, Kept };

struct LeftoverCase {
    const char* why;
    std::string file;  // in C:\DOCS
    Found found;
};

// The start-up's search: the safe list read once, then its folders and the given ones scanned.
Leftovers findLeftovers(ProgramServices& services, const std::vector<std::string>& lastFolders,
                        std::vector<ListedFolder> listed = {}) {
    LeftoverSearch search(services, std::move(listed));
    services.settings.readSafeList([&](std::string_view record) { search.checkRecord(record); });
    return search.finish(lastFolders);
}

TEST_F(SafeTest, LeftoversAreReportedOrRemovedAndNothingElseIsTouched) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\letter.doc,letter.doc");
    settings.WriteSetting("FILES", "3", "C:\\DOCS\\notes.txt,notes.txt");
    // A record without a name, edited by hand: passed over, its folder not even read.
    settings.WriteSetting("FILES", "4", "C:\\OTHER\\report.doc");
    const LeftoverCase cases[] = {
        {"an interrupted lock's plain file", "report.doc", Found::Kept},
        {"an interrupted lock's archive", "report" + kDot + "doc.ZIP", Found::Reported},
        {"an interrupted unlock's archive", "letter.ZIP", Found::Reported},
        {"a locked file in order", "notes" + kDot + "txt.SAFE", Found::Kept},
        {"the user's archive beside a safe file", "notes.ZIP", Found::Kept},
        {"the user's archive", "holiday.zip", Found::Kept},
        {"the user's hidden file", ".profile.tmp", Found::Kept},
        {"another program's temporary", ".editor.999999996.tmp", Found::Kept},
        {"another program's partial file", ".holiday.jpg.999999995.part", Found::Kept},
        {"the user's file in the archiver's form", ".pkzip25-notes.tmp", Found::Kept},
        {"an ended run's archive, named as earlier versions did",
         ".report" + kDot + "doc.ZIP.999999999.tmp", Found::Removed},
        {"an ended run's libzip temporary", ".report" + kDot + "doc.ZIP.999999998.tmp.AbC123",
         Found::Removed},
        {"an ended run's extract, named as earlier versions did", ".letter.doc.999999997.part",
         Found::Removed},
        {"a running process's extract", ".letter.doc.1.part", Found::Kept},
        {"an ended run's archive", ".pkzip25-999999994.tmp", Found::Removed},
        {"an ended run's extract", ".pkzip25-999999993.part", Found::Removed},
        {"a killed run's extract, its id another process's by now", ".pkzip25-1.part",
         Found::Removed},
        {"a running run's extract, which it holds", ".pkzip25-2.part", Found::Kept},
    };
    for (const auto& c : cases) writeTextFile(system.onC("DOCS/" + c.file), c.why);
    int held = ::open(system.onC("DOCS/.pkzip25-2.part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A link in a temporary's form is none: what it points at stays, and so does the link.
    std::filesystem::create_symlink(system.onC("DOCS/report.doc"),
                                    system.onC("DOCS/.pkzip25-999999992.part"));

    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    std::vector<std::string> reported;
    int removed = 0;
    for (const auto& c : cases) {
        if (c.found == Found::Reported) reported.push_back("C:\\DOCS\\" + c.file);
        if (c.found == Found::Removed) ++removed;
        EXPECT_EQ(pathExists(system.onC("DOCS/" + c.file)), c.found != Found::Removed) << c.why;
    }
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(found.archives, reported);
    EXPECT_EQ(found.removedTemporaries, removed);
    EXPECT_TRUE(std::filesystem::is_symlink(system.onC("DOCS/.pkzip25-999999992.part")));
    ::close(held);
    EXPECT_EQ(system.readings(system.onC("OTHER")), 0);
    EXPECT_TRUE(found.missingSafeFiles.empty());
    std::string message = leftoverMessage(found.archives);
    EXPECT_NE(message.find("C:\\DOCS\\letter.ZIP"), std::string::npos);
    EXPECT_EQ(leftoverMessage({}), "");
}

// The end of an archive as the archiver writes it: its end record, no comment.
std::string wholeArchive() {
    return "local header, data" + std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

// What the start-up finds of each record's safe file, with the folder as the test builds it.
struct SafeFileCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // in C:\DOCS: name, content
    std::vector<std::string> standsAfter;                    // what C:\DOCS holds then
    std::vector<std::string> archives, finished, missing;    // what is said
};

class SafeFileCheckTest : public SafeTest, public ::testing::WithParamInterface<SafeFileCase> {};

const std::string kSafe = "report" + kDot + "doc.SAFE";
const std::string kLockArchive = "report" + kDot + "doc.ZIP";

const SafeFileCase kSafeFileCases[] = {
    {"SafeFileStands", {{kSafe, "safe"}}, {kSafe}, {}, {}, {}},
    {"WholeArchiveAloneIsGivenItsSafeName",
     {{kLockArchive, wholeArchive()}},
     {kSafe},
     {},
     {"C:\\DOCS\\" + kSafe},
     {}},
    {"ArchiveCutShortAloneIsSaidAndKept",
     {{kLockArchive, "cut sh"}},
     {kLockArchive},
     {"C:\\DOCS\\" + kLockArchive},
     {},
     {}},
    {"ArchiveBesideThePlainFileIsSaidAndKept",
     {{kLockArchive, wholeArchive()}, {"report.doc", "plain"}},
     {kLockArchive, "report.doc"},
     {"C:\\DOCS\\" + kLockArchive},
     {},
     {}},
    {"UnlockCutShortIsSaidAsItsArchive",
     {{"report.ZIP", wholeArchive()}},
     {"report.ZIP"},
     {"C:\\DOCS\\report.ZIP"},
     {},
     {}},
    {"NeitherStands", {{"other.txt", "x"}}, {"other.txt"}, {}, {}, {"C:\\DOCS\\report.doc"}},
};

TEST_P(SafeFileCheckTest, EachRecordsSafeFileIsLookedAtOnceAndNothingLeavesTheList) {
    const SafeFileCase& c = GetParam();
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    testing::makeFolder(system.onC("DOCS"));
    for (const auto& [name, content] : c.files) writeTextFile(system.onC("DOCS/" + name), content);
    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    EXPECT_EQ(found.archives, c.archives);
    EXPECT_EQ(found.finishedLocks, c.finished);
    EXPECT_EQ(found.missingSafeFiles, c.missing);
    std::vector<std::string> stands;
    for (const auto& entry : std::filesystem::directory_iterator(system.onC("DOCS"))) {
        stands.push_back(entry.path().filename().string());
    }
    std::sort(stands.begin(), stands.end());
    std::vector<std::string> expected = c.standsAfter;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stands, expected);
    EXPECT_EQ(settings.ReadSetting("FILES", "1"), "C:\\DOCS\\report.doc,report.doc");
    if (!c.finished.empty()) {
        EXPECT_EQ(readTextFile(system.onC("DOCS/" + kSafe)), wholeArchive());
    }
}

INSTANTIATE_TEST_SUITE_P(FolderStates, SafeFileCheckTest, ::testing::ValuesIn(kSafeFileCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A list longer than the check holds back at once: every record is checked, what is done and
// found keeps the list's order, and a record of a folder that cannot be listed keeps its place.
TEST_F(SafeTest, ALongListIsCheckedWholeInItsOwnOrder) {
    testing::makeFolder(system.onC("DOCS"));
    std::vector<std::string> missing, finished;
    for (int k = 1; k <= 13; ++k) {
        const std::string name = "f" + std::to_string(k) + ".doc";
        const std::string folder = k == 7 ? "Q:\\" : "C:\\DOCS\\";
        settings.WriteSetting("FILES", std::to_string(k), folder + name + "," + name);
        const std::string stem = "f" + std::to_string(k) + kDot + "doc";
        if (k == 7 || k % 3 == 1) {
            missing.push_back(folder + name);
        } else if (k % 3 == 2) {
            writeTextFile(system.onC("DOCS/" + stem + ".ZIP"), wholeArchive());
            finished.push_back("C:\\DOCS\\" + stem + ".SAFE");
        } else {
            writeTextFile(system.onC("DOCS/" + stem + ".SAFE"), "safe");
        }
    }
    Leftovers found = findLeftovers(services, {});
    EXPECT_EQ(found.missingSafeFiles, missing);
    EXPECT_EQ(found.finishedLocks, finished);
    EXPECT_TRUE(found.archives.empty());
    for (const std::string& safeFile : finished) {
        EXPECT_EQ(readTextFile(system.onC("DOCS/" + safeFile.substr(8))), wholeArchive());
    }
}

// No lock or unlock makes a link: one named like an archive they leave is not called one, nor
// given a safe file's name, whatever it points at; the entries without a safe file say so.
TEST_F(SafeTest, LinksNamedLikeLeftoverArchivesAreNoArchivesOfOurs) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\memo.txt,memo.txt");
    settings.WriteSetting("FILES", "3", "C:\\DOCS\\plan.doc,plan.doc");
    testing::makeFolder(system.onC("ELSEWHERE"));
    writeTextFile(system.onC("ELSEWHERE/whole.zip"), wholeArchive());
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/plan.doc"), "the plan");
    for (const std::string& name :
         {std::string("report.ZIP"), "memo" + kDot + "txt.ZIP", "plan" + kDot + "doc.ZIP"}) {
        std::filesystem::create_symlink(system.onC("ELSEWHERE/whole.zip"),
                                        system.onC("DOCS/" + name));
    }
    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    EXPECT_TRUE(found.archives.empty()) << startupCheckMessage(found);
    EXPECT_TRUE(found.finishedLocks.empty());
    EXPECT_TRUE(found.finishedUnlocks.empty());
    EXPECT_EQ(found.missingSafeFiles,
              (std::vector<std::string>{"C:\\DOCS\\report.doc", "C:\\DOCS\\memo.txt",
                                        "C:\\DOCS\\plan.doc"}));
    EXPECT_TRUE(std::filesystem::is_symlink(system.onC("DOCS/memo" + kDot + "txt.ZIP")));
    EXPECT_EQ(readTextFile(system.onC("ELSEWHERE/whole.zip")), wholeArchive());
}

// All of it is one message: a few names and a count, a drive that is gone counted too.
TEST_F(SafeTest, TheStartUpSaysAllItFoundInOneMessage) {
    testing::makeFolder(system.onC("DOCS"));
    for (int k = 1; k <= 8; ++k) {
        std::string name = "gone" + std::to_string(k) + ".doc";
        settings.WriteSetting("FILES", std::to_string(k), "C:\\DOCS\\" + name + "," + name);
    }
    settings.WriteSetting("FILES", "9", "Q:\\away.doc,away.doc");
    settings.WriteSetting("FILES", "10", "C:\\DOCS\\report.doc,report.doc");
    writeTextFile(system.onC("DOCS/" + kLockArchive), wholeArchive());
    writeTextFile(system.onC("DOCS/letter.ZIP"), "an unlock's");
    settings.WriteSetting("FILES", "11", "C:\\DOCS\\letter.doc,letter.doc");
    Leftovers found = findLeftovers(services, {"C:\\DOCS\\", "Q:\\"});
    EXPECT_EQ(found.missingSafeFiles.size(), 9u);
    std::string message = startupCheckMessage(found);
    EXPECT_NE(message.find("C:\\DOCS\\letter.ZIP"), std::string::npos) << message;
    EXPECT_NE(message.find("C:\\DOCS\\" + kSafe), std::string::npos) << message;
    EXPECT_NE(message.find("9 entries of the safe list have no safe file where they were"),
              std::string::npos);
    EXPECT_NE(message.find("The safe list keeps them"), std::string::npos);
    EXPECT_NE(message.find("C:\\DOCS\\gone1.doc"), std::string::npos);
    EXPECT_EQ(message.find("C:\\DOCS\\gone6.doc"), std::string::npos) << "a few by name";
    EXPECT_NE(message.find("and 4 more."), std::string::npos);
    EXPECT_EQ(startupCheckMessage({}), "");
    // One and many get their own words.
    Leftovers one;
    one.missingSafeFiles = {"C:\\DOCS\\gone1.doc"};
    std::string single = startupCheckMessage(one);
    EXPECT_NE(single.find("1 entry of the safe list has no safe file where it was locked"),
              std::string::npos)
        << single;
    EXPECT_NE(single.find("The safe list keeps it:"), std::string::npos) << single;
}

// The start of an archive of ours: its local header names the one file it holds.
std::string archiveHolding(const std::string& name) {
    std::string header("PK\x03\x04", 4);
    header += std::string(22, '\0');
    header += static_cast<char>(name.size());
    header += '\0';
    header += std::string(2, '\0');
    return header + name + "enciphered" + std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

// An unlock cut short (the program killed while the archiver extracts) leaves "report.ZIP" and,
// once the archiver has finished on its own, the plain file: the safe file gets its name back.
TEST_F(SafeTest, AnUnlockCutShortGetsItsSafeFileBackAndThePlainFileIsSaid) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\README.(-),README.(-)");
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/report.ZIP"), archiveHolding("report.doc"));
    writeTextFile(system.onC("DOCS/report.doc"), "restored by the archiver");
    writeTextFile(system.onC("DOCS/README.ZIP"), archiveHolding("README.(-)"));
    system.forgetReadings();
    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    EXPECT_EQ(found.finishedUnlocks,
              (std::vector<std::string>{"C:\\DOCS\\report" + kDot + "doc.SAFE",
                                        "C:\\DOCS\\README" + kDot + "(-).SAFE"}));
    EXPECT_EQ(found.plainFilesBeside, (std::vector<std::string>{"C:\\DOCS\\report.doc"}));
    EXPECT_TRUE(found.archives.empty());
    EXPECT_TRUE(found.missingSafeFiles.empty());
    EXPECT_EQ(readTextFile(system.onC("DOCS/report" + kDot + "doc.SAFE")),
              archiveHolding("report.doc"));
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.doc")), "restored by the archiver");
    EXPECT_FALSE(pathExists(system.onC("DOCS/report.ZIP")));
    const auto& journal = system.journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "sync DOCS"), journal.end());
    std::string message = startupCheckMessage(found);
    EXPECT_NE(message.find("Unlocks were cut short; their safe files have their names again"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("C:\\DOCS\\report.doc"), std::string::npos) << message;
    EXPECT_NE(message.find("you have both; nothing was deleted"), std::string::npos) << message;
}

// An archive under the unlock's name that holds another file, or is cut short, is no unlock's:
// it is said and left as it is.
TEST_F(SafeTest, AnArchiveUnderTheUnlocksNameOfAnotherFileIsOnlySaid) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\notes.txt,notes.txt");
    testing::makeFolder(system.onC("DOCS"));
    writeTextFile(system.onC("DOCS/report.ZIP"), archiveHolding("report.txt"));
    writeTextFile(system.onC("DOCS/notes.ZIP"), archiveHolding("notes.txt").substr(0, 40));
    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    EXPECT_TRUE(found.finishedUnlocks.empty());
    EXPECT_EQ(found.archives,
              (std::vector<std::string>{"C:\\DOCS\\notes.ZIP", "C:\\DOCS\\report.ZIP"}));
    EXPECT_EQ(readTextFile(system.onC("DOCS/report.ZIP")), archiveHolding("report.txt"));
}

// A lock cut short before its record was written leaves an archive that no record names, in
// the folder where the last lock ran: whole or cut, it is said; nothing there is touched.
TEST_F(SafeTest, ArchivesBesideTheirPlainFilesAreSaidWithoutARecord) {
    testing::makeFolder(system.onC("WORK"));
    writeTextFile(system.onC("WORK/huge.bin"), "plain");
    writeTextFile(system.onC("WORK/huge" + kDot + "bin.ZIP"), archiveHolding("huge.bin"));
    writeTextFile(system.onC("WORK/d.txt"), "plain");
    writeTextFile(system.onC("WORK/d" + kDot + "txt.ZIP"), "cut sh");
    writeTextFile(system.onC("WORK/alone" + kDot + "txt.ZIP"), "nothing beside it");
    writeTextFile(system.onC("WORK/holiday.zip"), "the user's");
    const std::vector<std::string> listed = {"huge.bin",
                                             "huge" + kDot + "bin.ZIP",
                                             "d.txt",
                                             "d" + kDot + "txt.ZIP",
                                             "alone" + kDot + "txt.ZIP",
                                             "holiday.zip"};
    system.forgetReadings();
    Leftovers found = findLeftovers(services, {"C:\\WORK\\"}, {{"C:\\WORK\\", listed}});
    EXPECT_EQ(found.archives, (std::vector<std::string>{"C:\\WORK\\d" + kDot + "txt.ZIP",
                                                        "C:\\WORK\\huge" + kDot + "bin.ZIP"}));
    EXPECT_TRUE(found.finishedLocks.empty());
    EXPECT_TRUE(pathExists(system.onC("WORK/huge" + kDot + "bin.ZIP")));
    EXPECT_EQ(system.readings(system.onC("WORK")), 0) << "the browser's listing serves";
}

// The index of a folder's names finds each name as spelled and nothing else, however full
// its slots are: names that differ in case or by a character, and in an empty folder.
TEST(NameIndexTest, FindsEveryNameAndNoOther) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{5000}}) {
        NameList names;
        for (std::size_t i = 0; i < count; ++i) {
            names.add("report" + std::to_string(i) + kDot + "doc.SAFE");
        }
        NameIndex index(names);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "report" + std::to_string(i) + kDot + "doc.SAFE";
            EXPECT_TRUE(index.contains(name)) << name;
            EXPECT_FALSE(index.contains("Report" + std::to_string(i) + kDot + "doc.SAFE"));
            EXPECT_FALSE(index.contains(name + "x"));
            EXPECT_FALSE(index.contains(name.substr(0, name.size() - 1)));
        }
        EXPECT_FALSE(index.contains("report" + std::to_string(count) + kDot + "doc.SAFE"));
        EXPECT_FALSE(index.contains(""));
    }
    EXPECT_FALSE(NameIndex().contains("report.doc"));
}

// A name in the list's buffer ends where it ends, even for a name that reads on into the next.
TEST(NameIndexTest, ANameIsToldFromTheNextOneInTheBuffer) {
    NameList names;
    names.add("abc");
    names.add("d");
    names.add("");
    names.add("e");
    EXPECT_TRUE(names.holdsAt(names.startOf(0), "abc"));
    EXPECT_FALSE(names.holdsAt(names.startOf(0), "ab"));
    EXPECT_FALSE(names.holdsAt(names.startOf(0), std::string_view("abc\0d", 5)));
    EXPECT_TRUE(names.holdsAt(names.startOf(1), "d"));
    EXPECT_TRUE(names.holdsAt(names.startOf(2), ""));
    names.remove(1);
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "e");
    EXPECT_TRUE(names.holdsAt(names.startOf(2), "e"));
    NameIndex index(names);
    EXPECT_TRUE(index.contains("abc"));
    EXPECT_TRUE(index.contains(""));
    EXPECT_FALSE(index.contains("d"));
}

}  // namespace
}  // namespace brennik
