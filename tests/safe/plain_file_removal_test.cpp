// How a locked file's plain copy leaves the disk: overwritten under a hidden name, then removed;
// what a lock says where that cannot be done, and what a lock killed on the way leaves.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "safe/leftovers.h"
#include "safe/plain_file_removal.h"
#include "safe_fixture.h"
#include "support/case_name.h"

namespace brennik {
namespace {

using testing::pathExists;
using testing::readTextFile;
using testing::SafeTest;
using testing::writeTextFile;

const std::string kDot = "\xC2\xB7";

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The host's file system, keeping a journal of the removal's steps and what a file under a wipe
// name held as it was removed. It can fail the overwrite, refuse the hidden name, or end the
// process (as a power cut or a kill would) after a step of the removal. Jammed, from the moment
// it refuses the hidden name or removes a file whose name ends in jamAfterRemoving, it removes
// nothing and replaces nothing, so the settings file cannot be saved either.
class RemovalFileSystem final : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;

    ErrorNumber rename(const std::string& from, const std::string& to) override {
        if (isWipeName(baseName(to))) {
            if (refuseHiddenName) {
                jammed_ = jamAtHiddenName;
                return ErrorNumber::PermissionDenied;
            }
            removing_ = true;
        }
        ErrorNumber error = FileSystemWrapper::rename(from, to);
        step("rename " + baseName(from) + " " + baseName(to));
        return error;
    }
    ErrorNumber syncFolder(const std::string& path) override {
        ErrorNumber error = FileSystemWrapper::syncFolder(path);
        step("sync");
        if (removed_) removing_ = false;
        return error;
    }
    Result<OverwriteReach> overwriteWithZeros(const std::string& path,
                                              const OverwriteProgress& progress) override {
        if (overwriteFault) return {OverwriteReach::InPlace, *overwriteFault};
        if (notInPlace) return {OverwriteReach::NotInPlace, ErrorNumber::None};
        auto reach = FileSystemWrapper::overwriteWithZeros(
            path, [&](std::uint64_t done, std::uint64_t total) {
                if (progress) progress(done, total);
                step("overwritten " + std::to_string(done) + " of " + std::to_string(total));
            });
        step("overwrite " + baseName(path));
        return reach;
    }
    ErrorNumber removeFile(const std::string& path) override {
        if (jammed_) return ErrorNumber::PermissionDenied;
        if (isWipeName(baseName(path))) heldAtRemoval = readTextFile(path);
        ErrorNumber error = FileSystemWrapper::removeFile(path);
        if (!jamAfterRemoving.empty() && path.ends_with(jamAfterRemoving)) jammed_ = true;
        step("remove " + baseName(path));
        removed_ = removing_ && isWipeName(baseName(path));
        return error;
    }

    ErrorNumber replace(const std::string& from, const std::string& to) override {
        if (jammed_) return ErrorNumber::PermissionDenied;
        return FileSystemWrapper::replace(from, to);
    }

    std::vector<std::string> journal;  // the removal's steps, from the hidden name on
    std::string heldAtRemoval;
    std::optional<ErrorNumber> overwriteFault;
    bool notInPlace = false;
    bool refuseHiddenName = false;
    bool jamAtHiddenName = false;
    std::string jamAfterRemoving;
    int killAfter = 0;  // steps of the removal; 0: none

  private:
    void step(const std::string& what) {
        if (!removing_) return;
        journal.push_back(what);
        if (killAfter > 0 && static_cast<int>(journal.size()) == killAfter) ::raise(SIGKILL);
    }
    bool removing_ = false;
    bool removed_ = false;
    bool jammed_ = false;
};

// The host file system under a wrapper the test steers, built before the services that use it.
struct RemovalHost {
    PosixFileSystem host;
    RemovalFileSystem fs{host};
};

class RemovalTest : protected RemovalHost, public SafeTest {
  protected:
    RemovalTest() : SafeTest(&this->RemovalHost::fs) {}

    // The record the lock of name in C:\ makes, as the settings file holds it.
    bool recorded(const std::string& name) {
        return readTextFile(system.folders().system + "/Brennik.ini")
                   .find("C:\\" + name + "," + name) != std::string::npos;
    }
    std::vector<std::string> hiddenFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(system.driveC())) {
            std::string name = entry.path().filename();
            if (name.starts_with('.')) names.push_back(name);
        }
        return names;
    }
};

TEST_F(RemovalTest, ThePlainFileIsOverwrittenUnderItsHiddenNameThenRemoved) {
    const std::string plain(3 * 1024 * 1024 + 17, 'p');
    writeTextFile(system.onC("report.doc"), plain);
    const std::string shownAs = thumbnailName(system.onC("report.doc"));
    const std::string other = thumbnailName(system.onC("other.doc"));
    for (const char* size : {"normal", "large"}) {
        writeTextFile(system.folders().thumbnails + "/" + size + "/" + shownAs, "a picture");
        writeTextFile(system.folders().thumbnails + "/" + size + "/" + other, "another's");
    }

    lock("C:\\", "report.doc", "pw");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(pathExists(system.onC("report.doc")));
    EXPECT_TRUE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_TRUE(recorded("report.doc"));
    EXPECT_FALSE(fs.heldAtRemoval.empty());
    EXPECT_EQ(fs.heldAtRemoval.find_first_not_of('\0'), std::string::npos);
    ASSERT_GE(fs.journal.size(), 5u);
    EXPECT_EQ(fs.journal.front(), "rename report.doc " + wipeName());
    EXPECT_EQ(fs.journal[1], "sync");
    EXPECT_EQ(fs.journal[fs.journal.size() - 3], "overwrite " + wipeName());
    EXPECT_EQ(fs.journal[fs.journal.size() - 2], "remove " + wipeName());
    EXPECT_EQ(fs.journal.back(), "sync");
    ASSERT_FALSE(window.progress.empty());
    EXPECT_EQ(window.progress.back(),
              std::make_pair(std::uint64_t{plain.size()}, std::uint64_t{plain.size()}));
    EXPECT_TRUE(hiddenFiles().empty());
    for (const char* size : {"normal", "large"}) {
        EXPECT_FALSE(pathExists(system.folders().thumbnails + "/" + size + "/" + shownAs));
        EXPECT_TRUE(pathExists(system.folders().thumbnails + "/" + size + "/" + other));
    }
    expectSettled();
}

// Where the old bytes cannot be overwritten the lock still goes through, since its safe file is
// whole and recorded, and says that they may stay on the disk.
struct UnreachedCase {
    const char* name;
    std::optional<ErrorNumber> overwriteFault;
    bool notInPlace;
    bool refuseHiddenName;
    const char* said;
};

class UnreachedBytesTest : public RemovalTest,
                           public ::testing::WithParamInterface<UnreachedCase> {};

TEST_P(UnreachedBytesTest, TheLockGoesThroughAndSaysTheOldBytesMayStay) {
    const UnreachedCase& c = GetParam();
    fs.overwriteFault = c.overwriteFault;
    fs.notInPlace = c.notInPlace;
    fs.refuseHiddenName = c.refuseHiddenName;
    writeTextFile(system.onC("report.doc"), "plain bytes");
    lock("C:\\", "report.doc", "pw");
    EXPECT_FALSE(pathExists(system.onC("report.doc")));
    EXPECT_TRUE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_TRUE(recorded("report.doc"));
    EXPECT_TRUE(hiddenFiles().empty());
    EXPECT_EQ(window.list, (std::vector<std::string>{kSafeListHeading, "report.doc"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].style, MessageInformation);
    EXPECT_EQ(messages.shown[0].text.find("report.doc is locked in report" + kDot + "doc.SAFE."),
              0u)
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find(c.said), std::string::npos) << messages.shown[0].text;
    expectSettled();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, UnreachedBytesTest,
    ::testing::Values(
        UnreachedCase{"CopyOnWrite", std::nullopt, true, false, "cannot be written over in place"},
        UnreachedCase{"DiskError", ErrorNumber::DiskNotReady, false, false, "the disk refused"},
        UnreachedCase{"FullDisk", ErrorNumber::DiskFull, false, false, "the disk refused"},
        UnreachedCase{"ReadOnly", ErrorNumber::PermissionDenied, false, false, "the disk refused"},
        UnreachedCase{"NoHiddenName", std::nullopt, false, true, "the disk refused"}),
    testing::CaseName());

// A lock killed after any step of the removal leaves the safe file recorded and the plain file
// whole under its name or not there at all; the next start finishes the removal and says so.
class KilledRemovalTest : public RemovalTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledRemovalTest, EveryStateKeepsTheSafeFileAndTheStartUpFinishes) {
    // Forked as it stands, so that what the killed lock left is in this test's folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Of three parts of the overwrite: the kill may come halfway through it.
    const std::string plain(20 * 1024 * 1024, 'p');
    writeTextFile(system.onC("big.doc"), plain);
    fs.killAfter = GetParam();
    EXPECT_EXIT(lock("C:\\", "big.doc", "pw"), ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_TRUE(pathExists(system.onC("big" + kDot + "doc.SAFE")));
    EXPECT_TRUE(recorded("big.doc"));
    if (pathExists(system.onC("big.doc"))) {
        EXPECT_EQ(readTextFile(system.onC("big.doc")), plain);
    }
    const bool leftHidden = !hiddenFiles().empty();

    fs.killAfter = 0;
    Leftovers found = [&] {
        LeftoverSearch search(services);
        settings.readSafeList([&](std::string_view record) { search.checkRecord(record); });
        return search.finish({"C:\\"});
    }();
    EXPECT_TRUE(hiddenFiles().empty());
    EXPECT_FALSE(pathExists(system.onC("big.doc")));
    EXPECT_TRUE(pathExists(system.onC("big" + kDot + "doc.SAFE")));
    EXPECT_TRUE(found.missingSafeFiles.empty());
    const std::string message = startupCheckMessage(found);
    if (leftHidden) {
        EXPECT_EQ(found.finishedRemovals, (std::vector<std::string>{"C:\\"}));
        EXPECT_NE(message.find("being overwritten; that is done now"), std::string::npos)
            << message;
    } else {
        EXPECT_EQ(message, "");
    }
}

// The steps: the hidden name, its flush, three parts of the overwrite and its end, the removal
// and its flush.
INSTANTIATE_TEST_SUITE_P(AfterStep, KilledRemovalTest, ::testing::Range(1, 9));

TEST_F(RemovalTest, OnlyTheProgramsOwnWipeNamesAreFinishedAtStartUp) {
    EXPECT_TRUE(isWipeName(wipeName()));
    EXPECT_TRUE(isWipeName(".brennik-1.wipe"));
    for (const char* name : {".brennik-.wipe", ".brennik-1x.wipe", "brennik-1.wipe",
                             ".brennik-1.wipe.txt", ".brennik-1.WIPE", ".pkzip25-1.tmp"}) {
        EXPECT_FALSE(isWipeName(name)) << name;
    }
}

// A record that cannot be taken back off keeps what it names: a lock whose plain file cannot go
// keeps the safe file beside it, and an unlock keeps the entry of the file it restored; each says
// so, and nothing is lost.
TEST_F(RemovalTest, ARecordThatCannotGoKeepsWhatItNamesAndSaysSo) {
    writeTextFile(system.onC("report.doc"), "plain bytes");
    fs.refuseHiddenName = true;
    fs.jamAtHiddenName = true;
    lock("C:\\", "report.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain bytes");
    EXPECT_TRUE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_TRUE(recorded("report.doc"));
    EXPECT_EQ(window.list, (std::vector<std::string>{kSafeListHeading, "report.doc"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "report.doc is in use.\rClose report.doc in the\rapplication where you have been\r"
              "using it and try encrypting again.\rThe safe list could not be saved, so it still "
              "lists report.doc,\rand its safe file stays beside it.");
}

TEST_F(RemovalTest, AnUnlockWhoseRecordCannotGoSaysTheEntryStays) {
    writeTextFile(system.onC("report.doc"), "plain bytes");
    lock("C:\\", "report.doc", "pw");
    messages.shown.clear();
    state.FailedAttempts = 1;
    fs.jamAfterRemoving = ".ZIP";
    unlock("report.doc", "pw");
    EXPECT_EQ(readTextFile(system.onC("report.doc")), "plain bytes");
    EXPECT_FALSE(pathExists(system.onC("report" + kDot + "doc.SAFE")));
    EXPECT_TRUE(recorded("report.doc"));
    EXPECT_EQ(window.list, (std::vector<std::string>{kSafeListHeading, "report.doc"}));
    EXPECT_EQ(state.FailedAttempts, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "C:\\report.doc was restored, but the safe list could not be saved,\rso it still "
              "lists report.doc.\rDelete on that entry takes it off once the settings file can "
              "be saved.");
}

}  // namespace
}  // namespace brennik
