/*
 * Tests Settings on top of a ProfileStore that keeps its sections in an ini file in a temporary
 * folder. Most tests write through WriteSetting and read back through ReadSetting; the last two
 * look beneath, at the number of file replacements and at the raw file text. The FILES section is
 * a list under the keys 1, 2 and so on, where "None" marks a hole that CompactSafeList closes.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/temp_folder.h"

namespace brennik {
namespace {

using testing::TempFolder;

class SettingsTest : public ::testing::Test {
  protected:
    std::string path() const { return folder_.at("Brennik.ini"); }

    // Members are built in this order, and each needs those above it: the store takes the file
    // system and a path from the folder, and the settings take the store.
    TempFolder folder_;
    PosixFileSystem fs_;
    ProfileStore store_{fs_, path()};
    Settings settings_{store_};
};

TEST_F(SettingsTest, NoFileReadsEmptyEverywhere) {
    EXPECT_EQ(settings_.ReadSetting("OPTIONS", "POS"), "");
    EXPECT_EQ(settings_.ReadSetting("FILES", "1"), "");
    // Reading alone must not create the file.
    EXPECT_FALSE(testing::pathExists(path()));
}

TEST_F(SettingsTest, KeysAndValuesMeetWithAndWithoutBlanks) {
    struct {
        const char* writtenKey;
        const char* writtenValue;
        const char* readKey;
        const char* expected;
    } cases[] = {
        {" 3", "C:\\a.txt,a.txt", "3", "C:\\a.txt,a.txt"},
        {"4", "C:\\b.txt,b.txt", " 4", "C:\\b.txt,b.txt"},
        {"VERIF", " 1", "VERIF", "1"},
        {"PATH", "", "PATH", ""},
        {"REC", "C:\\a,b\\x.doc,x.doc", "REC", "C:\\a,b\\x.doc,x.doc"},
    };
    for (const auto& c : cases) {
        settings_.WriteSetting("FILES", c.writtenKey, c.writtenValue);
        EXPECT_EQ(settings_.ReadSetting("FILES", c.readKey), c.expected) << c.writtenKey;
    }
}

TEST_F(SettingsTest, LongRecordComesBackCutAfterItsNinetyNinthCharacter) {
    // 3 + 105 + 12 characters make 120, so the last 21 are missing when the record is read back.
    std::string record = "C:\\" + std::string(105, 'd') + "\\x.doc,x.doc";
    ASSERT_EQ(record.size(), 120u);
    settings_.WriteSetting("FILES", "1", record);
    EXPECT_EQ(settings_.ReadSetting("FILES", "1"), record.substr(0, 99));
}

// The list after compaction may be longer than the one before, to check that a key past the end
// reads empty.
struct CompactCase {
    const char* name;
    std::vector<std::string> before;  // values of keys 1, 2, ...
    std::vector<std::string> after;
};

class CompactSafeListTest : public SettingsTest,
                            public ::testing::WithParamInterface<CompactCase> {};

TEST_P(CompactSafeListTest, ClosesTheFirstHole) {
    const CompactCase& c = GetParam();
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        settings_.WriteSetting("FILES", std::to_string(i + 1), c.before[i]);
    }
    settings_.CompactSafeList();
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        // Written as "1" but read as " 1", so this also relies on blanks in keys being ignored.
        EXPECT_EQ(settings_.ReadSetting("FILES", " " + std::to_string(i + 1)), c.after[i])
            << "key " << i + 1;
    }
}

// Records behind the first "None" move down one key and the last key becomes empty. A second hole
// moves along with them: None, a, None, b turns into a, None, b and an empty value. An empty key
// ends the list, so a "None" after it stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompactSafeListTest,
    ::testing::Values(CompactCase{"HoleFirst",
                                  {"None", "C:\\a.doc,a.doc", "C:\\b.doc,b.doc"},
                                  {"C:\\a.doc,a.doc", "C:\\b.doc,b.doc", ""}},
                      CompactCase{"HoleInTheMiddle",
                                  {"C:\\a.doc,a.doc", "None", "C:\\b.doc,b.doc"},
                                  {"C:\\a.doc,a.doc", "C:\\b.doc,b.doc", ""}},
                      CompactCase{"HoleAlone", {"None"}, {"", ""}},
                      CompactCase{"TwoHolesClosesTheFirstOnly",
                                  {"None", "C:\\a.doc,a.doc", "None", "C:\\b.doc,b.doc"},
                                  {"C:\\a.doc,a.doc", "None", "C:\\b.doc,b.doc", ""}},
                      CompactCase{"EmptyList", {""}, {""}},
                      CompactCase{"EmptyKeyOneWithOldValuesAfterIt",
                                  {"", "None", "C:\\a.doc,a.doc"},
                                  {"", "None", "C:\\a.doc,a.doc"}}),
    testing::CaseName());

// Counts each replace as one save and passes it on, so the store under test still works on real
// files.
class CountingFileSystem : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    ErrorNumber replace(const std::string& from, const std::string& to) override {
        ++saves;
        return FileSystemWrapper::replace(from, to);
    }
    int saves = 0;
};

TEST(CompactSafeListSaveTest, SavesOnce) {
    TempFolder folder;
    PosixFileSystem posix;
    CountingFileSystem counting(posix);
    ProfileStore store(counting, folder.at("Brennik.ini"));
    Settings settings(store);
    for (int k = 1; k <= 50; ++k) settings.WriteSetting("FILES", std::to_string(k), "C:\\f,f");
    settings.WriteSetting("FILES", "1", "None");
    // Forgets the replacements made while filling the list, so that only the compaction is
    // counted.
    counting.saves = 0;
    settings.CompactSafeList();
    // 49 records move down, yet the file is replaced once, not once per key.
    EXPECT_EQ(counting.saves, 1);
    EXPECT_EQ(settings.ReadSetting("FILES", "50"), "");
}

TEST(CompactSafeListSaveTest, MovesHandMadeLongRecordsWhole) {
    TempFolder folder;
    std::string record = "C:\\" + std::string(150, 'd') + "\\x.doc,x.doc";
    // Written straight to the file and read back the same way, because a record of 165 characters
    // would come back from ReadSetting cut to 99. The freed key 2 stays in the file with an empty
    // value.
    testing::writeTextFile(folder.at("Brennik.ini"), "[FILES]\n1=None\n2=" + record + "\n");
    PosixFileSystem posix;
    ProfileStore store(posix, folder.at("Brennik.ini"));
    Settings(store).CompactSafeList();
    EXPECT_EQ(testing::readTextFile(folder.at("Brennik.ini")), "[FILES]\n1=" + record + "\n2=\n");
}

}  // namespace
}  // namespace brennik
