#include "platform/profile_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/temp_folder.h"

namespace brennik {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

class ProfileStoreTest : public ::testing::Test {
  protected:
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
    EXPECT_EQ(store.read("OPTIONS", "POS"), "1305, 2370");
    EXPECT_EQ(store.read("options", "quoted"), "C:\\My Docs");
    EXPECT_EQ(store.read("OPTIONS", "SINGLE"), " x ");
    EXPECT_EQ(store.read("OPTIONS", "LONE"), "\"");
    EXPECT_EQ(store.read(" FILES ", " 1"), "C:\\a.txt,a.txt");
    EXPECT_EQ(store.read("FILES", "2"), "");
    EXPECT_EQ(store.read("NOSUCH", "1"), "");
}

TEST_F(ProfileStoreTest, ReadCutsAtNinetyNineCharactersNeverInsideOne) {
    std::string twoByte = "\xC3\xA9";  // é
    std::string value;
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
    EXPECT_FALSE(failed(store.write("options", "Sound", " False ")));
    EXPECT_FALSE(failed(store.write("OPTIONS", "POS", " 1305, 2370")));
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
    EXPECT_EQ(readTextFile(path()), "[OPTIONS]\nPATH=C:\\\n");

    writeTextFile(folder_.at("dos.ini"), "[A]\r\nx=1\r\n");
    ProfileStore dos(fs_, folder_.at("dos.ini"));
    dos.write("A", "y", "2");
    EXPECT_EQ(readTextFile(folder_.at("dos.ini")), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(ProfileStoreTest, SeesChangesMadeOnDiskByOthers) {
    ProfileStore store(fs_, path());
    store.write("OPTIONS", "PATH", "C:\\");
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
        HalfFile(std::unique_ptr<WritableFile> inner, std::function<ErrorNumber()>& fault)
            : inner_(std::move(inner)), fault_(fault) {}
        ErrorNumber append(const std::string& data) override {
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
        if (!opened.ok() || !failing) return opened;
        return {std::make_unique<HalfFile>(std::move(opened.value), fault_), ErrorNumber::None};
    }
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
    EXPECT_EQ(store.read("OPTIONS", "PATH"), "C:\\Docs");
    auto listed = fs_.listFolder(folder_.path());
    EXPECT_EQ(listed.value.size(), 1u) << "the temporary file stays behind";
}

TEST_F(ProfileStoreTest, SaveKilledHalfWayLeavesTheOldFileWhole) {
    ProfileStore store(fs_, path());
    for (int k = 1; k <= 200; ++k) store.write("FILES", std::to_string(k), "C:\\x.doc,x.doc");
    const std::string before = readTextFile(path());

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HalfWritten dying(fs_, [] {
            ::kill(::getpid(), SIGKILL);
            return ErrorNumber::None;
        });
        dying.failing = true;
        ProfileStore doomed(dying, path());
        doomed.write("FILES", "1", "C:\\changed.doc,changed.doc");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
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
    EXPECT_EQ(store.read("FILES", "2"), "b");
    store.endBatch();
    EXPECT_EQ(readTextFile(path()), "[FILES]\n1=a\n2=b\n");
}

}  // namespace
}  // namespace brennik
