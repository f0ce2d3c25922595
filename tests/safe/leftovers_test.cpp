#include "safe/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "safe_fixture.h"

namespace brennik {
namespace {

using testing::pathExists;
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

TEST_F(SafeTest, LeftoversAreReportedOrRemovedAndNothingElseIsTouched) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\letter.doc,letter.doc");
    settings.WriteSetting("FILES", "3", "C:\\DOCS\\notes.txt,notes.txt");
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
        {"a running process's extract", ".pkzip25-1.part", Found::Kept},
    };
    for (const auto& c : cases) writeTextFile(system.onC("DOCS/" + c.file), c.why);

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
    EXPECT_EQ(recordFolder("C:\\DOCS\\report.doc,report.doc"), "C:\\DOCS\\");
    std::string message = leftoverMessage(found.archives);
    EXPECT_NE(message.find("C:\\DOCS\\letter.ZIP"), std::string::npos);
    EXPECT_EQ(leftoverMessage({}), "");
}

}  // namespace
}  // namespace brennik
