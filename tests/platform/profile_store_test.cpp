/*
 * Checks ProfileStore against real files in a temporary folder, from its reading rules through
 * in-place writes to faults in the middle of a save. A typical test puts exact bytes on disk,
 * calls the store and compares the file's bytes afterwards, so a change of layout shows as well as
 * a wrong value. Faults come from file system wrappers placed between the store and the real one:
 * one fails and counts reads, the other passes on half of the data and then runs a fault. The
 * tests without the fixture make their own folder and cover stale temporaries, a linked file and a
 * read-only one.
 */
#include "platform/settings/profile_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/temp_folder.h"

namespace brennik {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

class ProfileStoreTest : public ::testing::Test {
  protected:
    // Nothing stands at this path until a test or a store writes it, so a test that skips
    // writeTextFile starts from a missing file.
    std::string path() const { return folder_.at("Brennik.ini"); }

    TempFolder folder_;
    PosixFileSystem fs_;
};

TEST_F(ProfileStoreTest, ReadsAsThePlatformDoes) {
    writeTextFile(path(),
                  "; made by hand\r\n"
                  "[Options]\r\n"
                  "  pos =  1305, 2370  \r\n"
                  "Quoted=\"C:\\My Docs\"\r\n"
                  "Single=' x '\r\n"
                  "Lone=\"\r\n"
                  "[files]\r\n"
                  "1=C:\\a.txt,a.txt\r\n");
    ProfileStore store(fs_, path());
    // Section and key are found whatever their case. The blanks around the value go, the one after
    // the comma stays.
    EXPECT_EQ(store.read("OPTIONS", "POS"), "1305, 2370");
    EXPECT_EQ(store.read("options", "quoted"), "C:\\My Docs");
    // Blanks inside the quotes survive, so trimming has to come before the quotes are taken off;
    // the other way round, ' x ' would end as x.
    EXPECT_EQ(store.read("OPTIONS", "SINGLE"), " x ");
    // A single quote character is no pair and stays part of the value.
    EXPECT_EQ(store.read("OPTIONS", "LONE"), "\"");
    EXPECT_EQ(store.read(" FILES ", " 1"), "C:\\a.txt,a.txt");
    // A missing key and a missing section both read as an empty string, so a read cannot tell them
    // from a key without a value.
    EXPECT_EQ(store.read("FILES", "2"), "");
    EXPECT_EQ(store.read("NOSUCH", "1"), "");
}

// The values a list read gives, and those that reads key by key give up to the first empty one.
std::vector<std::string> listRead(ProfileStore& store) {
    std::vector<std::string> values;
    // The first function turns a position into its key, 1 into "1"; the second gets the values in
    // order and copies each view into a string of its own.
    store.readSequence(
        "FILES", [](long long n) { return std::to_string(n); },
        [&](std::string_view value) { values.emplace_back(value); });
    return values;
}

std::vector<std::string> keyByKeyReads(ProfileStore& store) {
    std::vector<std::string> values;
    // This is the reference that the list read is held to. With "1=a" and "3=c" the read of 2 is
    // empty, so the loop ends with a alone and 3 is not asked for.
    for (int n = 1; !store.read("FILES", std::to_string(n)).empty(); ++n) {
        values.push_back(store.read("FILES", std::to_string(n)));
    }
    return values;
}

TEST_F(ProfileStoreTest, AListReadGivesWhatReadsKeyByKeyGive) {
    const char* sections[] = {
        "1=a\n2=b\n3=c\n",
        "3=c\n1=a\n2=b\n",                // out of order
        "2=first\n1=a\n2=second\n3=c\n",  // the line after 1's is not 2's first
        "1=a\n1=again\n2=b\n",            // nor is the line after the first 1's
        " 1 = a \n; note\n2=b\n\n3=c\n",  // blanks, a comment and an empty line between
        "1=a\n3=c\n",                     // a hole ends the list
        "1=a\n2=\n3=c\n",                 // and so does an empty value
        "1=a\n2=b\n[OTHER]\n3=c\n",       // a key of another section is not the list's
    };
    for (const char* section : sections) {
        writeTextFile(path(), std::string("[Files]\n") + section);
        // A new store for each section, so nothing learned from the previous content can help or
        // mislead it.
        ProfileStore store(fs_, path());
        EXPECT_EQ(listRead(store), keyByKeyReads(store)) << section;
        // Written keys: one in place, one new at the end, one new after a hole was closed.
        store.write("FILES", "1", "z");
        store.write("FILES", "4", "d");
        store.write("FILES", "2", "y");
        EXPECT_EQ(listRead(store), keyByKeyReads(store)) << section << " written";
    }
}

TEST_F(ProfileStoreTest, ReadCutsAtNinetyNineCharactersNeverInsideOne) {
    std::string twoByte = "\xC3\xA9";  // é
    std::string value;
    // 120 characters of two bytes make 240 bytes. The limit counts characters: 99 of them are 198
    // bytes, while a cut at 99 bytes would split the 50th character.
    for (int i = 0; i < 120; ++i) value += twoByte;
    ProfileStore store(fs_, path());
    store.write("FILES", "1", value);
    std::string back = store.read("FILES", "1");
    EXPECT_EQ(back.size(), 99u * 2);
    EXPECT_EQ(back, value.substr(0, 198));
}

TEST_F(ProfileStoreTest, WritesInPlaceAndAppendsAtTheEndOfTheSection) {
    writeTextFile(path(),
                  "[OPTIONS]\n"
                  "PATH=C:\\\n"
                  "; keep me\n"
                  "SOUND=True\n"
                  "\n"
                  "[FILES]\n"
                  "1=\n");
    ProfileStore store(fs_, path());
    // The line is found without regard to case, then rewritten where it stands with the key as the
    // caller spells it: SOUND=True becomes Sound=False, trimmed.
    EXPECT_FALSE(failed(store.write("options", "Sound", " False ")));
    // A new key goes after the section's last line with content, ahead of the empty line that sets
    // off [FILES].
    EXPECT_FALSE(failed(store.write("OPTIONS", "POS", " 1305, 2370")));
    // A section that does not exist yet is added at the end of the file, with its key below it.
    EXPECT_FALSE(failed(store.write("EXTRA", "K", "v")));
    EXPECT_EQ(readTextFile(path()),
              "[OPTIONS]\n"
              "PATH=C:\\\n"
              "; keep me\n"
              "Sound=False\n"
              "POS=1305, 2370\n"
              "\n"
              "[FILES]\n"
              "1=\n"
              "[EXTRA]\n"
              "K=v\n");
}

TEST_F(ProfileStoreTest, FirstWriteCreatesTheFileAndKeepsItsLineEnding) {
    ProfileStore store(fs_, path());
    store.write("OPTIONS", "PATH", "C:\\");
    // With no file to take a line ending from, the store uses a plain line feed.
    EXPECT_EQ(readTextFile(path()), "[OPTIONS]\nPATH=C:\\\n");

    writeTextFile(folder_.at("dos.ini"), "[A]\r\nx=1\r\n");
    ProfileStore dos(fs_, folder_.at("dos.ini"));
    // The added line ends in \r\n like the lines before it; a bare \n would leave the file with
    // mixed endings.
    dos.write("A", "y", "2");
    EXPECT_EQ(readTextFile(folder_.at("dos.ini")), "[A]\r\nx=1\r\ny=2\r\n");
}

// A file as Windows reads and writes it: its encoding and line ending kept by a write.
struct FileFormCase {
    // GoogleTest makes this part of the test's name, so it must be unique and free of blanks and
    // punctuation.
    const char* name;
    std::string before;
    std::string after;  // once SIZE is written
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class FileFormTest : public ProfileStoreTest, public ::testing::WithParamInterface<FileFormCase> {};

TEST_P(FileFormTest, ReadsAndWritesTheFileInItsOwnForm) {
    writeTextFile(path(), GetParam().before);
    ProfileStore store(fs_, path());
    EXPECT_EQ(store.read("OPTIONS", "POS"), "1305, 2370");
    EXPECT_EQ(store.read("FILES", "1"), "C:\\a.txt,a.txt");
    EXPECT_TRUE(store.readable());
    EXPECT_EQ(store.write("OPTIONS", "SIZE", " 7815"), ErrorNumber::None);
    // Comparing bytes also proves that untouched lines are not tidied: "POS= 1305, 2370" keeps its
    // blank, while the new SIZE is written trimmed.
    EXPECT_EQ(readTextFile(path()), GetParam().after);
}

// Gives little-endian UTF-16 behind its byte order mark. The zero byte after each character is
// right for ASCII alone: "[A" becomes FF FE 5B 00 41 00.
std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FileFormTest,
    ::testing::Values(
        FileFormCase{"LineFeeds", "[OPTIONS]\nPOS= 1305, 2370\n[FILES]\n1=C:\\a.txt,a.txt\n",
                     "[OPTIONS]\nPOS= 1305, 2370\nSIZE=7815\n[FILES]\n1=C:\\a.txt,a.txt\n"},
        FileFormCase{"CarriageReturnsAlone",
                     "[OPTIONS]\rPOS= 1305, 2370\r[FILES]\r1=C:\\a.txt,a.txt\r",
                     "[OPTIONS]\rPOS= 1305, 2370\rSIZE=7815\r[FILES]\r1=C:\\a.txt,a.txt\r"},
        FileFormCase{"Utf16WithItsMark",
                     utf16("[OPTIONS]\r\nPOS= 1305, 2370\r\n[FILES]\r\n1=C:\\a.txt,a.txt\r\n"),
                     utf16("[OPTIONS]\r\nPOS= 1305, 2370\r\nSIZE=7815\r\n[FILES]\r\n"
                           "1=C:\\a.txt,a.txt\r\n")}),
    [](const ::testing::TestParamInfo<FileFormCase>& row) { return std::string(row.param.name); });

// Reading fails with an I/O error, as a damaged disk does.
class FailingReads : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    // Counted before it fails, so the counter tells whether a read was tried, not whether it
    // worked.
    Result<std::string> readFile(const std::string&) override {
        ++reads;
        return {{}, ErrorNumber::PathFileAccessError};
    }
    int reads = 0;
};

TEST_F(ProfileStoreTest, AFileThatCannotBeReadIsNeverWritten) {
    const std::string content = "[OPTIONS]\nPOS= 1305, 2370\n[FILES]\n1=C:\\a.txt,a.txt\n";
    struct Case {
        const char* what;
        // Run inside the loop, not when the table is built, because all cases put their file at
        // the same path.
        std::function<void()> makeFile;
        bool failingReads;
    };
    // The surrogate strings give their lengths because they begin with a NUL, at which a string
    // made from the bare literal would end. In the first of them an ordinary A follows the high
    // surrogate where its low half belongs.
    const Case cases[] = {
        {"an I/O error", [&] { writeTextFile(path(), content); }, true},
        {"NUL bytes", [&] { writeTextFile(path(), content + std::string(3, '\0')); }, false},
        // Whole settings in UTF-16 but for one fault each.
        {"UTF-16 cut inside a unit", [&] { writeTextFile(path(), utf16(content) + "["); }, false},
        {"UTF-16 with a lone high surrogate",
         [&] { writeTextFile(path(), utf16(content) + std::string("\x00\xD8\x41\x00", 4)); },
         false},
        {"UTF-16 with a lone low surrogate",
         [&] { writeTextFile(path(), utf16(content) + std::string("\x00\xDC", 2)); }, false},
    };
    for (const Case& c : cases) {
        c.makeFile();
        const std::string before = readTextFile(path());
        FailingReads failing(fs_);
        // The cast gives both arms of the conditional one type; without it the two unrelated
        // classes would not compile. The result is a reference, so no file system is copied.
        FileSystem& used = c.failingReads ? static_cast<FileSystem&>(failing) : fs_;
        ProfileStore store(used, path());
        EXPECT_FALSE(store.readable()) << c.what;
        // This looks just like a missing key, which is why readable() exists to tell the two
        // apart.
        EXPECT_EQ(store.read("FILES", "1"), "") << c.what;
        // Even an empty value must be refused: a store that took the unread file for an empty one
        // would save its own few lines over all the settings.
        EXPECT_NE(store.write("FILES", "1", ""), ErrorNumber::None) << c.what;
        EXPECT_NE(store.write("OPTIONS", "PATH", "C:\\"), ErrorNumber::None) << c.what;
        EXPECT_EQ(readTextFile(path()), before) << c.what;
    }
    std::filesystem::remove(path());
    std::filesystem::create_directory(path());
    ProfileStore folderInItsPlace(fs_, path());
    EXPECT_FALSE(folderInItsPlace.readable());
    EXPECT_NE(folderInItsPlace.write("FILES", "1", ""), ErrorNumber::None);
    EXPECT_TRUE(std::filesystem::is_directory(path()));

    // A pipe in its place is not waited on: the start goes on with a file it cannot read.
    std::filesystem::remove(path());
    // Nobody opens the other end, so an ordinary blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    ProfileStore pipeInItsPlace(fs_, path());
    EXPECT_FALSE(pipeInItsPlace.readable());
    EXPECT_NE(pipeInItsPlace.write("FILES", "1", ""), ErrorNumber::None);
    EXPECT_TRUE(std::filesystem::is_fifo(path()));
}

// A file past 4 GiB, made by hand or by a fault, is not even read: it would fill the memory.
TEST_F(ProfileStoreTest, AFileTooLargeToBeSettingsIsNotReadAndNeverWritten) {
    writeTextFile(path(), "[FILES]\n1=C:\\a.txt,a.txt\n");
    // One byte past 4 GiB: cut to 32 bits, this size would be 1 and pass for a tiny file. The
    // shifted 1 has the wide type because shifting a 32-bit int by 32 is undefined.
    const std::uintmax_t size = (std::uintmax_t{1} << 32) + 1;
    std::filesystem::resize_file(path(), size);
    FailingReads counted(fs_);
    ProfileStore store(counted, path());
    EXPECT_FALSE(store.readable());
    EXPECT_EQ(store.read("FILES", "1"), "");
    EXPECT_NE(store.write("FILES", "1", ""), ErrorNumber::None);
    // A failed read would also make the store unreadable, so this count is what proves that the
    // size alone stopped it.
    EXPECT_EQ(counted.reads, 0);
    EXPECT_EQ(std::filesystem::file_size(path()), size);
}

TEST_F(ProfileStoreTest, ValuesWithLineBreaksAreRefusedAndReadBackFollowsTheReadRules) {
    ProfileStore store(fs_, path());
    store.write("FILES", "1", "C:\\a.txt,a.txt");
    // Written as it stands, the first value would add a line of its own, "2=C:\y,y", and so forge
    // a second entry; the read of key 2 below looks for it.
    for (const char* value : {"C:\\x\n2=C:\\y,y", "a\rb", "a\r\n"}) {
        EXPECT_EQ(store.write("FILES", "1", value), ErrorNumber::PathFileAccessError);
        EXPECT_EQ(store.read("FILES", "1"), "C:\\a.txt,a.txt");
        EXPECT_EQ(store.read("FILES", "2"), "");
    }
    EXPECT_EQ(readTextFile(path()), "[FILES]\n1=C:\\a.txt,a.txt\n");
    // readBack tells, without a file, what a later read of a value would give: the blank at the
    // end goes, the one before the comma stays.
    EXPECT_EQ(ProfileStore::readBack("C:\\notes.txt ,notes.txt "), "C:\\notes.txt ,notes.txt");
    EXPECT_EQ(ProfileStore::readBack("'quoted'"), "quoted");
    EXPECT_EQ(ProfileStore::readBack("C:\\a.txt,a.txt"), "C:\\a.txt,a.txt");
    // A value that write refuses has nothing to read back, hence the empty string.
    EXPECT_EQ(ProfileStore::readBack("a\nb"), "");
}

TEST_F(ProfileStoreTest, SeesChangesMadeOnDiskByOthers) {
    ProfileStore store(fs_, path());
    store.write("OPTIONS", "PATH", "C:\\");
    // Written past the store: a copy kept in memory since the write above would still give "C:\".
    writeTextFile(path(), "[OPTIONS]\nPATH=C:\\Docs and more\n");
    EXPECT_EQ(store.read("OPTIONS", "PATH"), "C:\\Docs and more");
}

// Files written through it take half of what they are given, then meet the fault.
class HalfWritten : public FileSystemWrapper {
  public:
    HalfWritten(FileSystem& target, std::function<ErrorNumber()> fault)
        : FileSystemWrapper(target), fault_(std::move(fault)) {}

    class HalfFile : public WritableFile {
      public:
        // The fault is held by reference to the HalfWritten that opened the file, so the file must
        // not outlive it.
        HalfFile(std::unique_ptr<WritableFile> inner, std::function<ErrorNumber()>& fault)
            : inner_(std::move(inner)), fault_(fault) {}
        ErrorNumber append(const std::string& data) override {
            // Nine bytes would come through as four. The half is synced before the fault runs,
            // because the fault may end the process, and what it returns becomes the result of the
            // append.
            inner_->append(data.substr(0, data.size() / 2));
            inner_->sync();
            return fault_();
        }
        ErrorNumber sync() override { return inner_->sync(); }
        ErrorNumber close() override { return inner_->close(); }

      private:
        std::unique_ptr<WritableFile> inner_;
        std::function<ErrorNumber()>& fault_;
    };

    Result<std::unique_ptr<WritableFile>> openForWriting(const std::string& path,
                                                         std::uint32_t mode) override {
        auto opened = FileSystemWrapper::openForWriting(path, mode);
        // The flag is looked at when a file is opened, so setting it later does not change files
        // already open. A failed open is handed on as it is.
        if (!opened.ok() || !failing) return opened;
        return {std::make_unique<HalfFile>(std::move(opened.value), fault_), ErrorNumber::None};
    }
    // Off at first, so that a test can make a good file through the same store before it turns the
    // fault on.
    bool failing = false;

  private:
    std::function<ErrorNumber()> fault_;
};

TEST_F(ProfileStoreTest, FullDiskHalfWayLeavesTheOldFileWhole) {
    HalfWritten failing(fs_, [] { return ErrorNumber::DiskFull; });
    ProfileStore store(failing, path());
    store.write("OPTIONS", "PATH", "C:\\Docs");
    const std::string before = readTextFile(path());

    failing.failing = true;
    EXPECT_EQ(store.write("OPTIONS", "PATH", "C:\\Elsewhere"), ErrorNumber::DiskFull);
    EXPECT_EQ(readTextFile(path()), before);
    // The refused value must not linger in memory either: the store goes on giving what the disk
    // holds.
    EXPECT_EQ(store.read("OPTIONS", "PATH"), "C:\\Docs");
    auto listed = fs_.listFolder(folder_.path());
    // One entry, the settings file itself: the failed save has to remove its half-written
    // temporary.
    EXPECT_EQ(listed.value.size(), 1u) << "the temporary file stays behind";
}

TEST_F(ProfileStoreTest, SaveKilledHalfWayLeavesTheOldFileWhole) {
    ProfileStore store(fs_, path());
    for (int k = 1; k <= 200; ++k) store.write("FILES", std::to_string(k), "C:\\x.doc,x.doc");
    const std::string before = readTextFile(path());

    // The fault kills the process it runs in, so the save is made in a child and the parent looks
    // at what is left.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HalfWritten dying(fs_, [] {
            ::kill(::getpid(), SIGKILL);
            // Not reached, since SIGKILL cannot be caught; it gives the lambda its return type.
            return ErrorNumber::None;
        });
        dying.failing = true;
        ProfileStore doomed(dying, path());
        // The kill strikes inside this call. If it did not, _exit would end the child at once,
        // without running the rest of the test a second time beside the parent.
        doomed.write("FILES", "1", "C:\\changed.doc,changed.doc");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the fault was met. A child that got through its write would exit normally, and
    // the checks below would then say nothing about a cut save.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readTextFile(path()), before);
    EXPECT_EQ(store.read("FILES", "1"), "C:\\x.doc,x.doc");
}

TEST_F(ProfileStoreTest, BatchSavesOnceAtItsEnd) {
    ProfileStore store(fs_, path());
    store.beginBatch();
    store.write("FILES", "1", "a");
    store.write("FILES", "2", "b");
    EXPECT_FALSE(testing::pathExists(path()));
    // Reads within a batch see its pending writes, although no file exists yet.
    EXPECT_EQ(store.read("FILES", "2"), "b");
    store.endBatch();
    EXPECT_EQ(readTextFile(path()), "[FILES]\n1=a\n2=b\n");
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// A save cut short by a crash leaves its temporary; the start-up removes those of processes
// that have ended, and nothing else.
TEST(SaveTemporariesTest, ThoseOfEndedProcessesGoAtStartUp) {
    testing::TempFolder folder;
    const std::string file = folder.at("Brennik.ini");
    // The name is the file's own, then ".tmp-", a process id and a number. This id is far above
    // those Linux hands out, so no running process can have it.
    const std::string ended = file + ".tmp-999999999-0";
    const std::string ours = file + ".tmp-" + std::to_string(::getpid()) + "-3";
    // Process 1 runs as long as the system does, mostly under another user, so being denied access
    // to it must not count as its having ended.
    const std::string running = file + ".tmp-1-0";
    // The last two names each miss one condition: "notes" is no process id, and Other.ini is not
    // this store's file.
    for (const std::string& path : {file, ended, ours, running, file + ".tmp-notes",
                                    folder.at("Other.ini.tmp-999999999-0")}) {
        testing::writeTextFile(path, "x");
    }
    PosixFileSystem fs;
    ProfileStore store(fs, file);
    store.removeStaleTemporaries();
    EXPECT_FALSE(testing::pathExists(ended));
    for (const std::string& kept :
         {file, ours, running, file + ".tmp-notes", folder.at("Other.ini.tmp-999999999-0")}) {
        EXPECT_TRUE(testing::pathExists(kept)) << kept;
    }
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// A settings file kept as a link, as dotfile managers keep it: the save goes to the file the
// link points at, and the link stays.
TEST(SettingsLinkTest, ASaveGoesThroughTheLinkToItsFile) {
    testing::TempFolder folder;
    testing::makeFolder(folder.at("dotfiles"));
    testing::makeFolder(folder.at("config"));
    testing::writeTextFile(folder.at("dotfiles/Brennik.ini"), "[OPTIONS]\nSOUND=True\n");
    // The target is relative to the link's folder, config. Resolved from the working directory
    // instead, it would lead elsewhere.
    std::filesystem::create_symlink("../dotfiles/Brennik.ini", folder.at("config/Brennik.ini"));
    PosixFileSystem fs;
    ProfileStore store(fs, folder.at("config/Brennik.ini"));
    ASSERT_EQ(store.write("OPTIONS", "ONTOP", "True"), ErrorNumber::None);
    // A new file renamed onto the link's path would replace the link and leave the one in dotfiles
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.at("config/Brennik.ini")));
    EXPECT_EQ(testing::readTextFile(folder.at("dotfiles/Brennik.ini")),
              "[OPTIONS]\nSOUND=True\nONTOP=True\n");
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// A settings file its owner made read-only is read, and never written over.
TEST(SettingsReadOnlyTest, AReadOnlyFileIsReadAndNotWritten) {
    testing::TempFolder folder;
    const std::string path = folder.at("Brennik.ini");
    testing::writeTextFile(path, "[OPTIONS]\nSOUND=False\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    PosixFileSystem fs;
    ProfileStore store(fs, path);
    EXPECT_TRUE(store.readable());
    EXPECT_FALSE(store.writable());
    EXPECT_EQ(store.read("OPTIONS", "SOUND"), "False");
    // The folder is still writable, so the system would let a new file be renamed over this one;
    // the refusal has to come from a look at the file itself.
    EXPECT_EQ(store.write("OPTIONS", "SOUND", "True"), ErrorNumber::PermissionDenied);
    EXPECT_EQ(testing::readTextFile(path), "[OPTIONS]\nSOUND=False\n");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);
    // With add, 0400 becomes 0600. Without it the mode would be replaced by 0200, and the owner
    // could no longer read the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // The same store gives the new answer, so writable() must not rest on what was found when the
    // store was made.
    EXPECT_TRUE(store.writable()) << "made writable again, it is written again";
}

}  // namespace
}  // namespace brennik
