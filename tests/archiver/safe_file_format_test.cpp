// What pkzip25 writes and what it accepts, checked against independent readers and writers
// (libzip, 7-Zip) and against archives built byte by byte.
#include <zip.h>

#include <fstream>
#include <map>

#include "archiver/pkzip25_fixture.h"
#include "platform/processes/archiver_contract.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::ArchiverRun;
using testing::Pkzip25Test;
using testing::randomBytes;
using testing::readTextFile;
using testing::writeTextFile;

bool have7z() { return ::system("command -v 7z >/dev/null 2>&1") == 0; }

struct LibzipEntry {
    std::string name;
    std::string content;
    zip_uint16_t encryption = ZIP_EM_AES_256;
    std::string password = "pw";
    mode_t mode = S_IFREG | 0644;
};

// An archive written by libzip, entry by entry as given.
void writeWithLibzip(const std::string& path, const std::vector<LibzipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        zip_int64_t index = e.name.ends_with('/')
                                ? zip_dir_add(archive, e.name.c_str(), 0)
                                : zip_file_add(archive, e.name.c_str(), source, 0);
        if (e.name.ends_with('/')) zip_source_free(source);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        auto at = static_cast<zip_uint64_t>(index);
        if (e.encryption != ZIP_EM_NONE) {
            ASSERT_EQ(zip_file_set_encryption(archive, at, e.encryption, e.password.c_str()), 0);
        }
        ASSERT_EQ(zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                                   static_cast<zip_uint32_t>(e.mode) << 16),
                  0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// What libzip reads of report.doc under "pw", at most atMost bytes and one more; its error
// where it refuses the archive or the entry, or where the entry does not read to its end (a
// wrong authentication code among them).
std::string readWithLibzip(const std::string& path, std::size_t atMost) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return "libzip cannot open it: " + std::to_string(error);
    zip_file_t* entry = zip_fopen_encrypted(archive, "report.doc", 0, "pw");
    if (!entry) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        return "libzip cannot open the entry: " + why;
    }
    std::string read(atMost + 1, '\0');
    zip_int64_t n = zip_fread(entry, read.data(), read.size());
    int closed = zip_fclose(entry);
    zip_discard(archive);
    if (n < 0 || closed != 0) return "libzip could not read the entry to its end";
    read.resize(static_cast<std::size_t>(n));
    return read;
}

// The text of file with each occurrence of from, counted from 0, in which (empty: all) put to.
std::string replaced(std::string bytes, const std::string& from, const std::string& to,
                     std::vector<int> which = {}) {
    int seen = 0;
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
        if (which.empty() || std::find(which.begin(), which.end(), seen) != which.end()) {
            bytes.replace(at, from.size(), to);
        }
        ++seen;
    }
    return bytes;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

std::map<std::string, std::string> filesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? readTextFile(entry.path().string()) : "(not a file)";
    }
    return files;
}

class SafeFileFormatTest : public Pkzip25Test {
  protected:
    // Our own archive of report.doc, its bytes.
    std::string ourArchive(const std::string& content) {
        writeTextFile(doc("report.doc"), content);
        ArchiverRun added = add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc");
        EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
        return readTextFile(doc("report.ZIP"));
    }
};

// Each archive that is damaged or no safe file is refused with its code, whatever it holds,
// and nothing in the folder changes; each is built by 7-Zip, by libzip, or by hand from ours.
TEST_F(SafeFileFormatTest, RefusedArchivesChangeNothing) {
    if (!have7z()) GTEST_SKIP() << "7z is not installed";
    const std::string ours = ourArchive(std::string(5000, 'r') + randomBytes(3000, 9));
    writeTextFile(doc("notes.txt"), "the user's notes");
    writeTextFile(doc("other.txt"), "other");
    fs::create_directories(doc("sub"));
    writeTextFile(doc("sub/doc"), "in a folder");
    enum class Builder { SevenZip, Libzip, ByHand };
    auto builderName = [](Builder b) {
        return b == Builder::SevenZip ? "7-Zip" : b == Builder::Libzip ? "libzip" : "by hand";
    };
    struct Case {
        const char* name;
        Builder builder;
        ArchiverExit exit;
        std::function<void(const std::string& path)> make;
    };
    // 7-Zip's arguments, run in the Docs folder.
    auto sevenZip = [this](const char* arguments) {
        return [this, arguments](const std::string& p) {
            std::string command = "cd '" + home() + "/Docs' && 7z a -tzip '" + p + "' " +
                                  arguments + " >/dev/null 2>&1";
            ASSERT_EQ(::system(command.c_str()), 0) << arguments;
        };
    };
    const ArchiverExit noSafeFile = ArchiverExit::NotASafeFile;
    const ArchiverExit damaged = ArchiverExit::DamagedArchive;
    const std::vector<Case> cases = {
        {"TwoEntries", Builder::SevenZip, noSafeFile,
         sevenZip("-mem=AES256 -ppw notes.txt other.txt")},
        {"ZipCryptoBy7Zip", Builder::SevenZip, noSafeFile,
         sevenZip("-mem=ZipCrypto -ppw notes.txt")},
        {"NotEncipheredBy7Zip", Builder::SevenZip, noSafeFile, sevenZip("notes.txt")},
        {"PathInTheName", Builder::SevenZip, noSafeFile, sevenZip("-mem=AES256 -ppw sub/doc")},
        {"FolderEntryBy7Zip", Builder::SevenZip, noSafeFile, sevenZip("-mem=AES256 -ppw sub")},
        {"SecondEntryUnderAnotherPassword", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(
                 p, {{"report.doc", "mine"}, {"notes.txt", "theirs", ZIP_EM_AES_256, "other"}});
         }},
        {"TwoEntriesOfOneName", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(p, {{"notes.txt", "one"}, {"notes.txu", "two"}});
             writeTextFile(p, replaced(readTextFile(p), "notes.txu", "notes.txt"));
         }},
        {"SymbolicLinkEntry", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(p,
                             {{"notes.txt", "/etc/passwd", ZIP_EM_AES_256, "pw", S_IFLNK | 0777}});
         }},
        {"FolderEntry", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(p, {{"notes.txt/", "", ZIP_EM_NONE}});
         }},
        {"NotEnciphered", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(p, {{"notes.txt", "plain", ZIP_EM_NONE}});
         }},
        {"ZipCrypto", Builder::Libzip, noSafeFile,
         [](const std::string& p) {
             writeWithLibzip(p, {{"notes.txt", "old cipher", ZIP_EM_TRAD_PKWARE}});
         }},
        {"NoEntry", Builder::ByHand, noSafeFile,
         [](const std::string& p) {
             writeTextFile(p, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
         }},
        {"DirectoryNameWithASeparator", Builder::ByHand, noSafeFile,
         [&](const std::string& p) {
             writeTextFile(p, replaced(ours, "report.doc", "report/doc", {1}));
         }},
        {"HeadersNameItDifferently", Builder::ByHand, noSafeFile,
         [&](const std::string& p) {
             writeTextFile(p, replaced(ours, "report.doc", "notes.txt\x01", {1}));
         }},
        {"BytesBeforeTheEntry", Builder::ByHand, damaged,
         [&](const std::string& p) { writeTextFile(p, "MZ" + ours); }},
        {"CutShort", Builder::ByHand, damaged,
         [&](const std::string& p) { writeTextFile(p, ours.substr(0, ours.size() / 2)); }},
        {"NoZipArchive", Builder::ByHand, damaged,
         [](const std::string& p) { writeTextFile(p, "just some text, no archive"); }},
    };
    writeTextFile(home() + "/Out/notes.txt", "kept");
    writeTextFile(home() + "/Out/doc", "an unrelated file");
    const auto before = filesIn(home() + "/Out");
    for (const auto& c : cases) {
        const std::string path = doc(std::string(c.name) + ".zip");
        c.make(path);
        const std::string archive = readTextFile(path);
        ArchiverRun extracted =
            extract("pw", "C:\\Docs\\" + std::string(c.name) + ".zip", home() + "/Out");
        EXPECT_EQ(extracted.exitCode, exitCodeOf(c.exit))
            << c.name << " (" << builderName(c.builder) << "): " << extracted.errors;
        EXPECT_EQ(filesIn(home() + "/Out"), before) << c.name;
        EXPECT_EQ(readTextFile(path), archive) << c.name;
    }
}

// What we write, 7-Zip and libzip read; what they write in AES and deflate, we read: AES-128,
// -192 or -256, with a CRC or without. Ours is deflated, with what does not shrink in
// stored blocks, piece by piece: noise costs a few bytes more than itself, and a file whose
// first piece does not shrink still shrinks as a whole.
TEST_F(SafeFileFormatTest, OthersReadOursAndWeReadTheirs) {
    if (!have7z()) GTEST_SKIP() << "7z is not installed";
    const std::string text =
        std::string(20000, 't') + randomBytes(100, 3) + std::string(20000, 'u');
    const std::string noise = randomBytes(200000, 4);
    std::string words;
    while (words.size() < (std::size_t{3} << 20)) words += "the quarterly figures rose by ";
    const std::string noiseThenText = randomBytes(std::size_t{1} << 20, 5) + words;
    // Stored pieces between deflated ones, and the other way round.
    const std::string mib = words.substr(0, std::size_t{1} << 20);
    const std::string noiseAmidText = mib + randomBytes(std::size_t{1} << 20, 6) + mib;
    const std::string textAmidNoise =
        randomBytes(std::size_t{1} << 20, 7) + mib + randomBytes(std::size_t{1} << 20, 8);
    const struct {
        const std::string& content;
        std::size_t atMost;
    } cases[] = {{text, text.size() / 4},
                 {noise, noise.size() + noise.size() / 1000 + 300},
                 {noiseThenText, noiseThenText.size() / 2},
                 {noiseAmidText, noiseAmidText.size() / 3 + 100000},
                 {textAmidNoise, textAmidNoise.size() * 2 / 3 + 100000}};
    for (const auto& [content, atMost] : cases) {
        const char* method = "AES-256 Deflate";
        EXPECT_LE(ourArchive(content).size(), atMost) << content.size();
        std::string listing =
            "7z l -slt -ppw '" + doc("report.ZIP") + "' > '" + home() + "/listing'";
        ASSERT_EQ(::system(listing.c_str()), 0);
        EXPECT_NE(readTextFile(home() + "/listing").find("Method = " + std::string(method)),
                  std::string::npos)
            << readTextFile(home() + "/listing");
        fs::remove_all(home() + "/Seven");
        std::string unpack =
            "7z x -y -ppw -o'" + home() + "/Seven' '" + doc("report.ZIP") + "' >/dev/null";
        ASSERT_EQ(::system(unpack.c_str()), 0);
        EXPECT_EQ(readTextFile(home() + "/Seven/report.doc"), content);

        EXPECT_EQ(readWithLibzip(doc("report.ZIP"), content.size()), content);
    }

    // A stored entry (-mx0) is no safe file: no add of ours writes one.
    writeTextFile(doc("theirs.txt"), text);
    for (const char* options : {"-mem=AES256", "-mem=AES128", "-mem=AES192", "-mem=AES256 -mx0"}) {
        fs::remove(doc("theirs.zip"));
        fs::remove(home() + "/Out/theirs.txt");
        std::string pack = "cd '" + home() + "/Docs' && 7z a -tzip " + options +
                           " -ppw theirs.zip theirs.txt >/dev/null";
        ASSERT_EQ(::system(pack.c_str()), 0);
        ArchiverRun extracted = extract("pw", "C:\\Docs\\theirs.zip", home() + "/Out");
        const bool stored = std::string(options).find("-mx0") != std::string::npos;
        ASSERT_EQ(extracted.exitCode,
                  exitCodeOf(stored ? ArchiverExit::NotASafeFile : ArchiverExit::Ok))
            << options << ": " << extracted.errors;
        EXPECT_EQ(readTextFile(home() + "/Out/theirs.txt"), stored ? "" : text) << options;
    }

    // libzip keeps the CRC even under AE-2; a CRC that is there is checked.
    writeWithLibzip(doc("theirs.zip"), {{"theirs.txt", text, ZIP_EM_AES_128}});
    fs::remove(home() + "/Out/theirs.txt");
    ArchiverRun extracted = extract("pw", "C:\\Docs\\theirs.zip", home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/theirs.txt"), text);
    std::string bytes = readTextFile(doc("theirs.zip"));
    const std::size_t central = bytes.rfind("PK\x01\x02");
    ASSERT_NE(le32(bytes, central + 16), 0u) << "libzip wrote no CRC";
    bytes[14] ^= 1;
    bytes[central + 16] ^= 1;
    writeTextFile(doc("theirs.zip"), bytes);
    fs::remove(home() + "/Out/theirs.txt");
    EXPECT_EQ(extract("pw", "C:\\Docs\\theirs.zip", home() + "/Out").exitCode,
              exitCodeOf(ArchiverExit::DamagedArchive));
    EXPECT_FALSE(fs::exists(home() + "/Out/theirs.txt"));
}

// Each piece is enciphered apart from the others, where it stands in the stream: readers that
// decipher and authenticate the stream in order get the very bytes. Pieces stored and deflated
// take turns, so that each starts anywhere in a cipher block; the sizes lie about a piece's end,
// and the last piece is short.
TEST_F(SafeFileFormatTest, PiecesEncipheredApartReadAsTheStreamInOrder) {
    if (!have7z()) GTEST_SKIP() << "7z is not installed";
    const std::size_t mib = std::size_t{1} << 20;
    std::string words;
    while (words.size() < mib) words += "each piece is enciphered where it stands ";
    std::string turns;
    for (unsigned i = 0; turns.size() < 5 * mib; ++i) {
        turns += i % 2 ? words.substr(0, mib / 2 + i) : randomBytes(mib / 3 + i, i);
    }
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, mib - 1, mib, mib + 1, 2 * mib + 7, 5 * mib - 3}) {
        const std::string content = turns.substr(0, size);
        ourArchive(content);
        EXPECT_EQ(readWithLibzip(doc("report.ZIP"), content.size()), content) << size;
        std::string test = "7z t -ppw '" + doc("report.ZIP") + "' >/dev/null";
        EXPECT_EQ(::system(test.c_str()), 0) << size;
    }
}

// An entry past 4 GiB, over a sparse file with noise at its start, up to 4 GiB and at its end:
// 7-Zip, deciphering and inflating it in order, finds the authentication code right and the
// whole size there.
TEST_F(SafeFileFormatTest, AnEntryPastFourGiBReadsAsTheStreamInOrder) {
    if (!have7z()) GTEST_SKIP() << "7z is not installed";
    const std::uint64_t size = (std::uint64_t{4} << 30) + 1;
    {
        std::ofstream file(doc("report.doc"), std::ios::binary);
        for (std::uint64_t at : {std::uint64_t{0}, size - 300001, size - 1}) {
            const std::string noise = randomBytes(at + 1 == size ? 1 : 300000, 9);
            file.seekp(static_cast<std::streamoff>(at));
            file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        }
    }
    ASSERT_EQ(fs::file_size(doc("report.doc")), size);
    ArchiverRun added = add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc");
    ASSERT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    std::string test = "7z t -slt -ppw '" + doc("report.ZIP") + "' > '" + home() + "/tested'";
    EXPECT_EQ(::system(test.c_str()), 0) << readTextFile(home() + "/tested");
    std::string list = "7z l -slt -ppw '" + doc("report.ZIP") + "' > '" + home() + "/listing'";
    ASSERT_EQ(::system(list.c_str()), 0);
    EXPECT_NE(readTextFile(home() + "/listing").find("Size = " + std::to_string(size)),
              std::string::npos)
        << readTextFile(home() + "/listing");
}

// 7-Zip packs AES entries by methods this archiver does not unpack: each is refused as such,
// not as damage, and nothing is written.
TEST_F(SafeFileFormatTest, MethodsWeDoNotUnpackAreSaidAsSuch) {
    if (!have7z()) GTEST_SKIP() << "7z is not installed";
    writeTextFile(doc("theirs.txt"), std::string(20000, 't') + randomBytes(100, 3));
    for (const char* method : {"LZMA", "BZip2", "PPMd", "Deflate64"}) {
        fs::remove(doc("theirs.zip"));
        std::string pack = "cd '" + home() + "/Docs' && 7z a -tzip -mm=" + method +
                           " -mem=AES256 -ppw theirs.zip theirs.txt >/dev/null";
        ASSERT_EQ(::system(pack.c_str()), 0) << method;
        ArchiverRun extracted = extract("pw", "C:\\Docs\\theirs.zip", home() + "/Out");
        EXPECT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::UnsupportedMethod))
            << method << ": " << extracted.errors;
        EXPECT_TRUE(fs::is_empty(home() + "/Out")) << method;
    }
}

// No word of a short secret leaks without the password: the CRC field is 0 (AE-2); and the
// time comes back to the second, wherever it was packed and unpacked.
TEST_F(SafeFileFormatTest, NoCrcInTheClearAndTimesInUtc) {
    const std::string secret = "PIN 4711, door code 0815";
    for (std::int64_t modified : {std::int64_t{1700000001}, std::int64_t{12345}}) {
        timeZone_ = "America/New_York";
        writeTextFile(doc("pin.txt"), secret);
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modified), 0}};
        ::utimensat(AT_FDCWD, doc("pin.txt").c_str(), times, 0);
        ASSERT_EQ(add("pw", "C:\\Docs\\pin", "C:\\Docs\\pin.txt").exitCode,
                  exitCodeOf(ArchiverExit::Ok));
        const std::string bytes = readTextFile(doc("pin.ZIP"));
        const std::size_t central = bytes.rfind("PK\x01\x02");
        EXPECT_EQ(le32(bytes, 14), 0u);
        EXPECT_EQ(le32(bytes, central + 16), 0u);
        EXPECT_NE(bytes.find(std::string("\x01\x99\x07\x00\x02\x00"
                                         "AE\x03",
                                         9)),
                  std::string::npos);

        timeZone_ = "UTC";
        fs::remove(home() + "/Out/pin.txt");
        ASSERT_EQ(extract("pw", "C:\\Docs\\pin.ZIP", home() + "/Out").exitCode,
                  exitCodeOf(ArchiverExit::Ok));
        struct stat info {};
        ASSERT_EQ(::stat((home() + "/Out/pin.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, modified);
        EXPECT_EQ(readTextFile(home() + "/Out/pin.txt"), secret);
    }
}

// Whatever single byte of a safe file is damaged, the extract gives the right file or none:
// never a wrong one, never another name, never a partial one.
TEST_F(Pkzip25Test, ADamagedByteNeverGivesAWrongFile) {
    const std::string content = "the quarterly figures, twice: the quarterly figures";
    writeTextFile(doc("figures.txt"), content);
    ASSERT_EQ(add("pw", "C:\\Docs\\figures", "C:\\Docs\\figures.txt").exitCode,
              exitCodeOf(ArchiverExit::Ok));
    const std::string archive = readTextFile(doc("figures.ZIP"));
    testing::makeFolder(doc("damaged"));
    for (std::size_t at = 0; at < archive.size(); ++at) {
        std::string damaged = archive;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
        writeTextFile(doc("damaged/figures.zip"), damaged);
        std::filesystem::remove_all(home() + "/Out");
        testing::makeFolder(home() + "/Out");
        ArchiverRun extracted = extract("pw", "C:\\Docs\\damaged\\figures.zip", home() + "/Out");
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(home() + "/Out")) {
            written.push_back(entry.path().filename().string());
        }
        if (extracted.exitCode == 0) {
            EXPECT_EQ(written, std::vector<std::string>{"figures.txt"}) << "byte " << at;
            EXPECT_EQ(readTextFile(home() + "/Out/figures.txt"), content) << "byte " << at;
        } else {
            EXPECT_TRUE(written.empty()) << "byte " << at << ": " << extracted.errors;
        }
    }
}

// A name that the reader would refuse is refused by the add too: a lock must not make what
// no unlock can open.
TEST_F(Pkzip25Test, NamesNoSafeFileCanHoldAreRefusedByTheAdd) {
    writeTextFile(doc("two\nlines.txt"), "x");
    ArchiverRun added = add("pw", "C:\\Docs\\two", "C:\\Docs\\two\nlines.txt");
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::NotASafeFile)) << added.errors;
    EXPECT_FALSE(std::filesystem::exists(doc("two.ZIP")));
}

}  // namespace
}  // namespace brennik
