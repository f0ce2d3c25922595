#include "safe/leftovers.h"

#include <gtest/gtest.h>

#include "safe_fixture.h"

namespace brennik {
namespace {

using testing::pathExists;
using testing::SafeTest;
using testing::writeTextFile;

const std::string kDot = "\xC2\xB7";

TEST_F(SafeTest, LeftoversAreReportedOrRemovedAndNothingElseIsTouched) {
    settings.WriteSetting("FILES", "1", "C:\\DOCS\\report.doc,report.doc");
    settings.WriteSetting("FILES", "2", "C:\\DOCS\\letter.doc,letter.doc");
    settings.WriteSetting("FILES", "3", "C:\\DOCS\\notes.txt,notes.txt");
    // An interrupted lock: the archive beside the plain file.
    writeTextFile(system.onC("DOCS/report.doc"), "plain");
    writeTextFile(system.onC("DOCS/report" + kDot + "doc.ZIP"), "archive");
    // An interrupted unlock: the safe file renamed, not extracted.
    writeTextFile(system.onC("DOCS/letter.ZIP"), "archive");
    // A locked file in order, and files that are not ours.
    writeTextFile(system.onC("DOCS/notes" + kDot + "txt.SAFE"), "safe");
    writeTextFile(system.onC("DOCS/notes.ZIP"), "the user's own archive");
    writeTextFile(system.onC("DOCS/holiday.zip"), "the user's own archive");
    writeTextFile(system.onC("DOCS/.profile.tmp"), "the user's");
    writeTextFile(system.onC("DOCS/.editor.999999996.tmp"), "another program's");
    writeTextFile(system.onC("DOCS/.holiday.jpg.999999995.part"), "another program's");
    // The archiver's temporaries: of a run that ended, of this run, of a running process.
    const std::string dead = "DOCS/.report" + kDot + "doc.ZIP.999999999.tmp";
    const std::string deadLibzip = "DOCS/.report" + kDot + "doc.ZIP.999999998.tmp.AbC123";
    const std::string deadPart = "DOCS/.letter.doc.999999997.part";
    const std::string running = "DOCS/.letter.doc.1.part";
    const std::string deadArchive = "DOCS/.pkzip25-999999994.tmp";
    const std::string deadPlain = "DOCS/.pkzip25-999999993.part";
    const std::string runningPlain = "DOCS/.pkzip25-1.part";
    writeTextFile(system.onC("DOCS/.pkzip25-notes.tmp"), "the user's");
    for (const std::string& path :
         {dead, deadLibzip, deadPart, running, deadArchive, deadPlain, runningPlain}) {
        writeTextFile(system.onC(path), "temporary");
    }

    Leftovers found = findLeftovers(services, {"C:\\DOCS\\"});
    EXPECT_EQ(found.archives, (std::vector<std::string>{"C:\\DOCS\\letter.ZIP",
                                                        "C:\\DOCS\\report" + kDot + "doc.ZIP"}));
    EXPECT_EQ(found.removedTemporaries, 5);
    EXPECT_FALSE(pathExists(system.onC(deadArchive)));
    EXPECT_FALSE(pathExists(system.onC(deadPlain)));
    EXPECT_TRUE(pathExists(system.onC(runningPlain)));
    EXPECT_FALSE(pathExists(system.onC(dead)));
    EXPECT_FALSE(pathExists(system.onC(deadLibzip)));
    EXPECT_FALSE(pathExists(system.onC(deadPart)));
    EXPECT_TRUE(pathExists(system.onC(running)));
    for (const char* kept : {"DOCS/report.doc", "DOCS/notes.ZIP", "DOCS/holiday.zip",
                             "DOCS/.profile.tmp", "DOCS/letter.ZIP", "DOCS/.editor.999999996.tmp",
                             "DOCS/.holiday.jpg.999999995.part", "DOCS/.pkzip25-notes.tmp"}) {
        EXPECT_TRUE(pathExists(system.onC(kept))) << kept;
    }
    EXPECT_EQ(recordFolder("C:\\DOCS\\report.doc,report.doc"), "C:\\DOCS\\");
    std::string message = leftoverMessage(found.archives);
    EXPECT_NE(message.find("C:\\DOCS\\letter.ZIP"), std::string::npos);
    EXPECT_EQ(leftoverMessage({}), "");
}

}  // namespace
}  // namespace brennik
