#include "platform/files/file_services.h"

#include "platform/files/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/test_system.h"

namespace brennik {
namespace {

using testing::makeFolder;
using testing::pathExists;
using testing::readTextFile;
using testing::TestSystem;
using testing::writeTextFile;

TEST(DriveTableTest, ReportsMissingTargetsAndUnknownLetters) {
    TestSystem system;
    // A drive whose target is missing and a letter that is not in the table at all are two
    // different errors: d is not ready, q is unavailable.
    system.addDrive('d', system.driveC() + "/../gone");
    // The target is made only afterwards, and the drive is still found, as a letter's folder is
    // looked at when it is asked for.
    system.addDrive('e', system.driveC() + "/Docs");
    makeFolder(system.driveC() + "/Docs");

    EXPECT_EQ(system.drives().hostRoot('d').error, ErrorNumber::DiskNotReady);
    EXPECT_EQ(system.drives().hostRoot('q').error, ErrorNumber::DeviceUnavailable);
    EXPECT_TRUE(system.drives().hostRoot('E').ok());
    // d is listed although its target is missing: the letters come from the table, not from what
    // can be reached.
    EXPECT_EQ(system.drives().letters(), (std::vector<char>{'c', 'd', 'e'}));
    EXPECT_EQ(system.files().lookupName("D:\\a.txt").error, ErrorNumber::DiskNotReady);
    EXPECT_EQ(system.files().changeDrive('q'), ErrorNumber::DeviceUnavailable);
}

TEST(DriveTableTest, DefaultTableMapsHomeAndRoot) {
    testing::TempFolder root;
    SystemFolders folders{root.at("home"),
                          root.at("config"),
                          root.at("config/brennik"),
                          root.at("run/brennik"),
                          root.at("config/brennik/dosdevices"),
                          root.at("cache/thumbnails")};
    makeFolder(folders.home);
    PosixFileSystem fs;
    ASSERT_FALSE(failed(prepareSystemFolders(fs, folders)));
    DriveTable drives(fs, folders.driveTable, folders.home);
    EXPECT_EQ(drives.hostRoot('c').value, folders.home);
    EXPECT_EQ(drives.hostRoot('z').value, "/");
    EXPECT_EQ(drives.label('z'), "root");
    EXPECT_EQ(drives.label('c'), "home") << "whatever the user is called, root too";
    ASSERT_FALSE(failed(fs.createLink(root.at("media/usb"), folders.driveTable + "/u:")));
    EXPECT_EQ(drives.label('u'), "usb") << "even while the stick is out";
    EXPECT_EQ(drives.label('q'), "");
    EXPECT_FALSE(failed(prepareRuntimeFolder(fs, folders)));
    EXPECT_EQ(fs.stat(folders.runtime).mode, 0700u);
}

// A runtime folder that is not the user's own leaves the drive table made all the same.
TEST(DriveTableTest, TheRuntimeFolderIsMadePrivateOrRefusedAndTheDrivesStay) {
    testing::TempFolder root;
    SystemFolders folders{root.at("home"),
                          root.at("config"),
                          root.at("config/brennik"),
                          root.at("run/brennik"),
                          root.at("config/brennik/dosdevices"),
                          root.at("cache/thumbnails")};
    makeFolder(folders.home);
    makeFolder(root.at("run"));
    PosixFileSystem fs;
    std::filesystem::create_symlink(folders.home, folders.runtime);
    EXPECT_FALSE(failed(prepareSystemFolders(fs, folders)));
    EXPECT_EQ(prepareRuntimeFolder(fs, folders), ErrorNumber::PermissionDenied) << "a link";
    EXPECT_EQ(DriveTable(fs, folders.driveTable, folders.home).letters(),
              (std::vector<char>{'c', 'z'}));
    std::filesystem::remove(folders.runtime);
    writeTextFile(folders.runtime, "a file");
    EXPECT_EQ(prepareRuntimeFolder(fs, folders), ErrorNumber::PermissionDenied) << "a file";
    std::filesystem::remove(folders.runtime);
    makeFolder(folders.runtime);
    ::chmod(folders.runtime.c_str(), 0777);
    EXPECT_FALSE(failed(prepareRuntimeFolder(fs, folders))) << "ours, open to others";
    EXPECT_EQ(fs.stat(folders.runtime).mode, 0700u);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folders.runtime.c_str(), 65534, 65534), 0);
        EXPECT_EQ(prepareRuntimeFolder(fs, folders), ErrorNumber::PermissionDenied)
            << "another user's";
    }
}

// A data file "tool.exe" is never the program "tool" beside it: a lock of tool.exe whose unlock
// took tool for it would delete the only copy.
TEST(PathMapperTest, ExeEndingFindsAProgramOnlyWhereAProgramIsLookedUp) {
    TestSystem system;
    writeTextFile(system.onC("Docs/tool"), "a program");
    writeTextFile(system.onC("Docs/Setup"), "another");
    FileServices& files = system.files();
    // Nothing on the disk has these names; only the names without .exe exist. Each file call has
    // to fail in any mix of case, and programLength alone may drop the ending.
    for (const char* path : {"C:\\Docs\\tool.exe", "C:\\Docs\\tool.EXE", "C:\\docs\\TOOL.Exe",
                             "C:\\Docs\\setup.exe"}) {
        EXPECT_FALSE(files.fileExists(path)) << path;
        EXPECT_EQ(files.lookupName(path).value, "") << path;
        EXPECT_FALSE(files.length(path).ok()) << path;
        EXPECT_FALSE(files.attributes(path).ok()) << path;
        EXPECT_FALSE(files.identity(path).ok()) << path;
        EXPECT_FALSE(files.readFile(path).ok()) << path;
        EXPECT_TRUE(failed(files.removeFile(path))) << path;
        EXPECT_TRUE(failed(files.rename(path, "C:\\Docs\\moved"))) << path;
        EXPECT_TRUE(files.programLength(path).ok()) << path;
    }
    // A remove or rename that reported failure could still have touched the program, so both are
    // looked for on the disk.
    EXPECT_TRUE(testing::pathExists(system.onC("Docs/tool")));
    EXPECT_TRUE(testing::pathExists(system.onC("Docs/Setup")));
}

TEST(PathMapperTest, MatchesExactlyThenWithoutCase) {
    TestSystem system;
    // These two names differ only in case. The exact one has to win, or a path to report.doc could
    // reach the wrong file.
    writeTextFile(system.onC("Docs/Report.doc"), "x");
    writeTextFile(system.onC("Docs/report.doc"), "y");
    writeTextFile(system.onC("Docs/Notes.TXT"), "z");
    writeTextFile(system.onC("bin/pkzip25"), "#!");

    FileServices& files = system.files();
    EXPECT_EQ(files.toHost("C:\\Docs\\report.doc").value, system.onC("Docs/report.doc"));
    EXPECT_EQ(files.toHost("c:\\DOCS\\notes.txt").value, system.onC("Docs/Notes.TXT"));
    EXPECT_EQ(files.toHostProgram("C:\\bin\\PKZip25.exe").value, system.onC("bin/pkzip25"));
    // A name that does not exist yet is kept as it was written, inside the folder that was found,
    // so that a new file can be made there.
    EXPECT_EQ(files.toHost("C:\\Docs\\new.txt").value, system.onC("Docs/new.txt"));
    EXPECT_EQ(files.toHost("C:\\Docs\\..\\Docs\\.\\Notes.TXT").value, system.onC("Docs/Notes.TXT"));
    EXPECT_EQ(files.toHost("C:\\").value, system.driveC());
    // The answer is the name as it stands on the disk, not as it was asked for.
    EXPECT_EQ(files.lookupName("C:\\DOCS\\NOTES.TXT").value, "Notes.TXT");
}

TEST(PathMapperTest, TurnsHostPathsIntoWindowsPaths) {
    TestSystem system;
    makeFolder(system.onC("Docs/Sub"));
    // With z on the root, every folder of drive C can be reached by two letters. The nearer drive
    // has to be chosen, so Docs/Sub is C:\\Docs\\Sub and only what lies outside C goes to Z.
    system.addDrive('z', "/");
    EXPECT_EQ(system.files().paths().toWindows(system.onC("Docs/Sub")).value, "C:\\Docs\\Sub");
    EXPECT_EQ(system.files().paths().toWindows(system.driveC()).value, "C:\\");
    EXPECT_EQ(system.files().paths().toWindows("/usr/bin").value, "Z:\\usr\\bin");
}

TEST(FileServicesTest, ListsWhatAWindowsProgramMaySee) {
    TestSystem system;
    writeTextFile(system.onC("Docs/b.txt"), "");
    writeTextFile(system.onC("Docs/A.txt"), "");
    writeTextFile(system.onC("Docs/.hidden"), "");
    // A backslash is an ordinary character in a host name but parts folders in a Windows path, so
    // this file could not be named there and is left out.
    writeTextFile(system.driveC() + "/Docs/back\\slash.txt", "");
    makeFolder(system.onC("Docs/Sub"));
    makeFolder(system.onC("Docs/.git"));

    auto files = system.files().listFiles("C:\\Docs").value;
    // The order of a folder's entries is up to the file system, so they are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A.txt", "b.txt"}));
    auto contents = system.files().listContents("C:\\Docs").value;
    std::sort(contents.files.begin(), contents.files.end());
    EXPECT_EQ(contents.folders, (std::vector<std::string>{"Sub"}));
    EXPECT_EQ(contents.files, files);
    EXPECT_EQ(system.files().listFiles("C:\\Nowhere").error, ErrorNumber::PathNotFound);
}

TEST(FileServicesTest, FileCallsReturnErrorNumbers) {
    TestSystem system;
    writeTextFile(system.onC("Docs/a.txt"), "abc");
    writeTextFile(system.onC("Docs/b.txt"), "b");
    FileServices& files = system.files();

    EXPECT_EQ(files.length("C:\\Docs\\a.txt").value, 3u);
    // A missing file in a folder that exists and a missing folder on the way to it give different
    // numbers.
    EXPECT_EQ(files.length("C:\\Docs\\none.txt").error, ErrorNumber::FileNotFound);
    EXPECT_EQ(files.length("C:\\Nowhere\\none.txt").error, ErrorNumber::PathNotFound);
    // A rename never replaces a file that is there, and b.txt has to keep its text. The copy
    // further down does replace it.
    EXPECT_EQ(files.rename("C:\\Docs\\a.txt", "C:\\Docs\\b.txt"), ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readTextFile(system.onC("Docs/b.txt")), "b");
    EXPECT_EQ(files.rename("C:\\Docs\\none.txt", "C:\\Docs\\c.txt"), ErrorNumber::FileNotFound);
    EXPECT_EQ(files.rename("C:\\Docs\\a.txt", "C:\\Docs\\c.txt"), ErrorNumber::None);
    EXPECT_TRUE(files.fileExists("C:\\Docs\\c.txt"));
    EXPECT_EQ(files.lookupName("C:\\Docs\\a.txt").value, "");
    EXPECT_EQ(files.removeFile("C:\\Docs\\a.txt"), ErrorNumber::FileNotFound);
    EXPECT_EQ(files.copyFile("C:\\Docs\\c.txt", "C:\\Docs\\b.txt"), ErrorNumber::None);
    EXPECT_EQ(readTextFile(system.onC("Docs/b.txt")), "abc");
}

// A file is read whole, whatever its size said when it was opened: the kernel's own files say 0.
TEST(FileServicesTest, AFileIsReadWholeWhateverItsSizeSaid) {
    testing::TempFolder folder;
    std::string big;
    // Numbered lines make each part of the text different, so a block that was lost, repeated or
    // swapped would show. At 300 KiB or more the file is unlikely to come in a single read.
    for (int i = 0; big.size() < 300 * 1024; ++i) big += std::to_string(i) + "\n";
    writeTextFile(folder.at("empty"), "");
    writeTextFile(folder.at("one"), "x");
    writeTextFile(folder.at("big"), big);
    PosixFileSystem fs;
    for (const std::string& path : {folder.at("empty"), folder.at("one"), folder.at("big"),
                                    std::string("/proc/self/cmdline")}) {
        auto read = fs.readFile(path);
        ASSERT_TRUE(read.ok()) << path;
        EXPECT_EQ(read.value, readTextFile(path)) << path;
    }
    // Both readers returning nothing would have passed the comparison above, so the kernel's file
    // is checked for having content.
    EXPECT_FALSE(fs.readFile("/proc/self/cmdline").value.empty());
}

TEST(FileServicesTest, ReadOnlyIsTheMissingWriteBit) {
    TestSystem system;
    writeTextFile(system.onC("a.txt"), "a");
    FileServices& files = system.files();
    EXPECT_EQ(files.attributes("C:\\a.txt").value, AttributeNormal);
    ASSERT_EQ(files.setAttributes("C:\\a.txt", AttributeReadOnly), ErrorNumber::None);
    EXPECT_EQ(files.attributes("C:\\a.txt").value, AttributeReadOnly);
    ASSERT_EQ(files.setAttributes("C:\\a.txt", AttributeNormal), ErrorNumber::None);
    EXPECT_EQ(files.attributes("C:\\a.txt").value, AttributeNormal);
    // Only the folder bit is compared, since other attributes may be set beside it.
    EXPECT_EQ(files.attributes("C:\\").value & AttributeFolder, AttributeFolder);
}

// Refuses every rename into or out of one host folder, as a folder without write access does.
class ReadOnlyFolder : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    // Both ends are checked, as a rename changes the folder it leaves as well as the one it
    // enters. Other renames go on to the wrapped file system.
    ErrorNumber rename(const std::string& from, const std::string& to) override {
        if (hostParentFolder(from) == folder || hostParentFolder(to) == folder) {
            return ErrorNumber::PermissionDenied;
        }
        return FileSystemWrapper::rename(from, to);
    }
    // Filled in after construction: the path is known only once the test system exists, and that
    // is built on top of this wrapper.
    std::string folder;
};

TEST(FileServicesTest, RenameOntoAReadOnlyFolderChangesNothing) {
    PosixFileSystem posix;
    ReadOnlyFolder readOnly(posix);
    TestSystem system(&readOnly);
    readOnly.folder = system.onC("Locked");
    writeTextFile(system.onC("a.txt"), "a");
    makeFolder(system.onC("Locked"));
    EXPECT_EQ(system.files().rename("C:\\a.txt", "C:\\Locked\\a.txt"),
              ErrorNumber::PermissionDenied);
    // The file is still whole in its old place and no part of it is in the new one, so a refused
    // rename has not fallen back on copying.
    EXPECT_EQ(readTextFile(system.onC("a.txt")), "a");
    EXPECT_FALSE(pathExists(system.onC("Locked/a.txt")));
}

TEST(FileServicesTest, CurrentFolderPerDriveFollowsTheWorkingDirectory) {
    TestSystem system;
    makeFolder(system.onC("Docs"));
    testing::TempFolder other;
    makeFolder(other.at("Music"));
    system.addDrive('d', other.path());
    FileServices& files = system.files();

    // Asked for as DOCS and reported as Docs: the current folder takes its spelling from the disk.
    ASSERT_EQ(files.changeFolder("C:\\DOCS"), ErrorNumber::None);
    EXPECT_EQ(files.currentFolder(), "C:\\Docs");
    ASSERT_EQ(files.changeDrive('d'), ErrorNumber::None);
    // A drive not visited before starts at its root, and the relative Music below is then looked
    // for on D.
    EXPECT_EQ(files.currentFolder(), "D:\\");
    ASSERT_EQ(files.changeFolder("Music"), ErrorNumber::None);
    EXPECT_EQ(files.currentFolder(), "D:\\Music");
    char buffer[4096];
    // The process's own working directory moves along.
    EXPECT_EQ(std::string(::getcwd(buffer, sizeof buffer)), other.at("Music"));
    // C keeps its place while D is the current drive, and the failed change below must not disturb
    // it.
    EXPECT_EQ(files.currentFolderOf('c'), "C:\\Docs");
    EXPECT_EQ(files.changeFolder("C:\\Nowhere"), ErrorNumber::PathNotFound);
    EXPECT_EQ(files.currentFolderOf('c'), "C:\\Docs");
    // A bare name belongs to the current folder of the current drive, which is still Music on D
    // after the failed change on C.
    EXPECT_EQ(files.toHost("a.txt").value, other.at("Music/a.txt"));
}

}  // namespace
}  // namespace brennik
