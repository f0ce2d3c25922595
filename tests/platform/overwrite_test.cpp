// Writing over a file's bytes where they stand, and the desktop's pictures of a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/desktop/thumbnail_cache.h"
#include "platform/files/file_system.h"
#include "support/temp_folder.h"

namespace brennik {
namespace {

using testing::makeFolder;
using testing::pathExists;
using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

constexpr std::size_t kMiB = 1 << 20;

std::uint64_t allocatedBytes(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// Writes text at offset, leaving what lies before it a hole where nothing was written.
void writeAt(const std::string& path, std::uint64_t offset, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(text.size()));
    ::fsync(fd);
    ::close(fd);
}

// A file of data, a hole, data, then a hole to its end: each part of data is written over with
// zeros and the holes stay holes; the file is left one block of zeros.
TEST(OverwriteTest, EveryExtentOfDataIsZeroedAndTheHolesStay) {
    TempFolder root;
    const std::string path = root.at("sparse.img");
    writeAt(path, 0, std::string(kMiB, 'a'));
    writeAt(path, 20 * kMiB, std::string(9 * kMiB + 5, 'b'));
    ASSERT_EQ(::truncate(path.c_str(), 64 * kMiB), 0);
    const std::uint64_t allocated = allocatedBytes(path);
    ASSERT_LT(allocated, 16 * kMiB) << "the file system here keeps no holes";

    PosixFileSystem fs;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    std::uint64_t mostAllocated = 0;
    std::string whole;
    auto reach = fs.overwriteWithZeros(path, [&](std::uint64_t done, std::uint64_t total) {
        told.emplace_back(done, total);
        mostAllocated = std::max(mostAllocated, allocatedBytes(path));
        if (done == total) whole = readTextFile(path);
    });
    ASSERT_TRUE(reach.ok());
    if (reach.value == OverwriteReach::NotInPlace) GTEST_SKIP() << "copy on write here";

    EXPECT_EQ(whole.size(), 64 * kMiB);
    EXPECT_EQ(whole.find_first_not_of('\0'), std::string::npos);
    EXPECT_LE(mostAllocated, allocated) << "a hole was filled";
    EXPECT_EQ(readTextFile(path), std::string(4096, '\0'));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, told.back().second) << "the progress ends at its total";
    EXPECT_GE(told.back().second, 10 * kMiB + 5);
    EXPECT_LT(told.back().second, 16 * kMiB) << "the holes were counted as data";
}

// Only the one file of that one name is written over: not what a link points at, not content
// that other names share, and nothing that is no regular file, which is never waited on.
TEST(OverwriteTest, LinksSharedContentAndOtherKindsAreRefusedUntouched) {
    TempFolder root;
    writeTextFile(root.at("target.txt"), "kept");
    std::filesystem::create_symlink(root.at("target.txt"), root.at("link.txt"));
    writeTextFile(root.at("shared.txt"), "kept too");
    std::filesystem::create_hard_link(root.at("shared.txt"), root.at("other name.txt"));
    ASSERT_EQ(::mkfifo(root.at("pipe").c_str(), 0600), 0);
    makeFolder(root.at("folder"));

    PosixFileSystem fs;
    for (const char* name : {"link.txt", "shared.txt", "pipe", "folder", "missing.txt"}) {
        EXPECT_FALSE(fs.overwriteWithZeros(root.at(name), nullptr).ok()) << name;
    }
    EXPECT_EQ(readTextFile(root.at("target.txt")), "kept");
    EXPECT_EQ(readTextFile(root.at("other name.txt")), "kept too");
}

// URIs as the desktop's own library (GLib's g_filename_to_uri) spells them.
TEST(ThumbnailCacheTest, FileUrisAreSpelledAsTheDesktopSpellsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
        {"/h/x#y%z;?[]^{}|\"<>`\\", "file:///h/x%23y%25z%3B%3F%5B%5D%5E%7B%7D%7C%22%3C%3E%60%5C"},
        {"/h/!$&'()*+,-.:=@_~", "file:///h/!$&'()*+,-.:=@_~"},
        {"/h/na\xC3\xAFve\xC2\xB7notes.txt", "file:///h/na%C3%AFve%C2%B7notes.txt"},
        {"/h/tab\tx", "file:///h/tab%09x"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(fileUri(path), uri) << path;
    // The MD5 of "file:///home/u/a%20b.txt", as md5sum gives it.
    EXPECT_EQ(thumbnailName("/home/u/a b.txt"), "5e89fdabab41fcb4590bd600750f7590.png");
}

TEST(ThumbnailCacheTest, TheFilesPicturesGoFromEverySizeAndFailFolderAndNothingElse) {
    TempFolder root;
    const std::string cache = root.at("thumbnails");
    const std::string file = root.at("Docs/holiday photo.jpg");
    const std::string mine = thumbnailName(file);
    const std::string other = thumbnailName(root.at("Docs/other.jpg"));
    const std::vector<std::string> folders = {
        "normal", "large", "x-large", "xx-large", "fail/gnome-thumbnail-factory", "fail/pcmanfm"};
    for (const std::string& folder : folders) {
        writeTextFile(cache + "/" + folder + "/" + mine, "a picture of the file");
        writeTextFile(cache + "/" + folder + "/" + other, "another file's");
    }
    writeTextFile(cache + "/" + mine, "not in a folder of the rule");

    PosixFileSystem fs;
    ThumbnailCache thumbnails(fs, cache);
    EXPECT_EQ(thumbnails.forget(file), 6);
    for (const std::string& folder : folders) {
        EXPECT_FALSE(pathExists(cache + "/" + folder + "/" + mine)) << folder;
        EXPECT_TRUE(pathExists(cache + "/" + folder + "/" + other)) << folder;
    }
    EXPECT_TRUE(pathExists(cache + "/" + mine));
    EXPECT_EQ(thumbnails.forget(file), 0);
    EXPECT_EQ(ThumbnailCache(fs, root.at("no cache")).forget(file), 0);
}

}  // namespace
}  // namespace brennik
