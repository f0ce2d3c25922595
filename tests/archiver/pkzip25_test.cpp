// The real archiver, run as the main program runs it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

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

// Takes one file through both directions, first packed from Docs and then restored into Out, so
// that the restored copy can be compared with values the test itself set: the bytes, the mode and
// the modification time.
TEST_F(Pkzip25Test, AddThenExtractGivesTheSameBytesPermissionsAndTime) {
    // 300000 random bytes do not shrink and 200000 equal ones shrink to almost nothing, so one
    // file puts both kinds of data through the packer.
    std::string content = randomBytes(300000, 1) + std::string(200000, 'x');
    writeTextFile(doc("report.doc"), content);
    fs::permissions(doc("report.doc"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // UTIME_OMIT leaves the access time alone. The modification time is a fixed moment in the
    // past, so a restored file that merely got the time of its extraction would fail the check
    // below.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, doc("report.doc").c_str(), times, 0);

    // The folder is Docs on disk but DOCS here, so the add succeeds only if the path is matched
    // without regard to case. The literal is split after \xB7 because a hex escape takes in as
    // many hex digits as follow, and the d of "doc" is one.
    ArchiverRun added = add("s3cretwR8&",
                            "C:\\Docs\\report\xC2\xB7"
                            "doc",
                            "C:\\DOCS\\report.doc");
    ASSERT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    EXPECT_TRUE(
        fs::exists(doc("report\xC2\xB7"
                       "doc.ZIP")));
    // asUnlocked renames the archive before the extract starts. The archive is then report.ZIP, so
    // the .doc of the restored name cannot come from the archive's own name.
    ArchiverRun extracted = extract("s3cretwR8&",
                                    asUnlocked("report\xC2\xB7"
                                               "doc.ZIP",
                                               "report"),
                                    home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/report.doc"), content);
    struct stat info {};
    ::stat((home() + "/Out/report.doc").c_str(), &info);
    // 0640 is the owner's read and write (0600) plus the group's read (0040), as set above.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(info.st_mtime, 1700000000);
    for (const auto& entry : fs::directory_iterator(home() + "/Docs")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

// Whatever the umask, the archive is its owner's alone; and no set-ID bit comes out of one.
TEST_F(Pkzip25Test, ArchivesAreOwnerOnlyAndExtractsGetPermissionBitsOnly) {
    writeTextFile(doc("tool.sh"), "#!/bin/sh\n");
    ::chmod(doc("tool.sh").c_str(), 04755);
    // The child inherits the umask through fork and exec. 022 alone would let an archive be 0644,
    // so the 0600 expected below has to come from the archiver. The old mask is put back because
    // it belongs to the whole test process.
    mode_t before = ::umask(022);
    ArchiverRun added = add("s3cretwR8&", "C:\\Docs\\tool\xC2\xB7sh", "C:\\DOCS\\tool.sh");
    ::umask(before);
    ASSERT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    struct stat archive {};
    ASSERT_EQ(::stat(doc("tool\xC2\xB7sh.ZIP").c_str(), &archive), 0);
    // The mask 07777 takes in the set-ID and sticky bits as well, so a stray one would show up
    // here.
    EXPECT_EQ(archive.st_mode & 07777, 0600u);
    ArchiverRun extracted =
        extract("s3cretwR8&", asUnlocked("tool\xC2\xB7sh.ZIP", "tool"), home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    struct stat out {};
    ASSERT_EQ(::stat((home() + "/Out/tool.sh").c_str(), &out), 0);
    // 04755 loses its set-user-ID bit (04000) and keeps 0755.
    EXPECT_EQ(out.st_mode & 07777, 0755u);
}

// Goes through three extracts of the same content: a wrong password into an empty folder, a
// damaged archive over an existing file, and at last the intact archive over that file. The last
// one shows that a target is kept because of the failure and not because it is never replaced.
TEST_F(Pkzip25Test, WrongPasswordOrDamageLeavesNoNewFileAndKeepsTheTarget) {
    // The run of equal letters shrinks to very little and the 1000 random bytes do not, so these
    // make up most of the archive and its middle byte, changed below, lies in packed data.
    writeTextFile(doc("a.txt"), std::string(100000, 'a') + randomBytes(1000, 2));
    ASSERT_EQ(add("right", "C:\\Docs\\a", "C:\\Docs\\a.txt").exitCode,
              exitCodeOf(ArchiverExit::Ok));
    const std::string archive = doc("a.ZIP");

    ArchiverRun wrong = extract("wrong", "C:\\Docs\\a.ZIP", home() + "/Out");
    EXPECT_EQ(wrong.exitCode, exitCodeOf(ArchiverExit::WrongPassword));
    // The password must not be echoed. The newline in the search lets a message that merely speaks
    // of a wrong password pass.
    EXPECT_EQ(wrong.errors.find("wrong\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home() + "/Out"));

    writeTextFile(home() + "/Out/a.txt", "the file that stood here");
    std::string bytes = readTextFile(archive);
    // The exclusive or with 0x55 flips four bits, so the byte differs whatever its value was.
    bytes[bytes.size() / 2] ^= 0x55;
    // The damaged copy gets a folder of its own so that it can keep the stem a, and with it the
    // target a.txt, while the intact archive stays for the last step.
    fs::create_directories(doc("damaged"));
    writeTextFile(doc("damaged/a.zip"), bytes);
    ArchiverRun damaged = extract("right", "C:\\Docs\\damaged\\a.zip", home() + "/Out");
    // Which code comes out depends on where the damage is noticed, so the test asks just for a
    // failure.
    EXPECT_NE(damaged.exitCode, exitCodeOf(ArchiverExit::Ok));
    EXPECT_EQ(readTextFile(home() + "/Out/a.txt"), "the file that stood here");
    // One entry means that the old file stands alone, with no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home() + "/Out"), fs::directory_iterator()), 1);

    ArchiverRun over = extract("right", "C:\\Docs\\a.ZIP", home() + "/Out");
    EXPECT_EQ(over.exitCode, exitCodeOf(ArchiverExit::Ok));
    EXPECT_EQ(readTextFile(home() + "/Out/a.txt"), readTextFile(doc("a.txt")));
}

TEST_F(Pkzip25Test, AFileTooLargeForItsFileSystemLeavesNoArchiveAndNoPartialFile) {
    std::string content = randomBytes(400000, 5);
    writeTextFile(doc("big.doc"), content);
    ASSERT_EQ(add("pw",
                  "C:\\Docs\\big\xC2\xB7"
                  "doc",
                  "C:\\Docs\\big.doc")
                  .exitCode,
              0);
    writeTextFile(home() + "/Out/big.doc", "the file that stood here");

    fileSizeLimit_ = 100000;
    ArchiverRun added = add("pw", "C:\\Docs\\big", "C:\\Docs\\big.doc");
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::TooLarge)) << added.errors;
    EXPECT_NE(added.errors.find("too large for this file system"), std::string::npos)
        << added.errors;
    EXPECT_FALSE(fs::exists(doc("big.ZIP")));
    ArchiverRun extracted = extract("pw",
                                    asUnlocked("big\xC2\xB7"
                                               "doc.ZIP",
                                               "big"),
                                    home() + "/Out");
    EXPECT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::TooLarge)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/big.doc"), "the file that stood here");
    EXPECT_EQ(std::distance(fs::directory_iterator(home() + "/Out"), fs::directory_iterator()), 1);
    for (const auto& entry : fs::directory_iterator(home() + "/Docs")) {
        EXPECT_EQ(entry.path().filename().string()[0] == '.', false) << entry.path();
    }
}

// In turn: no arguments, an add without its file, an unknown command, the password in the wrong
// place, and an empty password for each of the two commands. These must end in the usage, before
// the question whether the paths exist comes up.
TEST_F(Pkzip25Test, CommandLinesOtherThanTheTwoGiveTheUsage) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"-add", "-PASSWORD=x", "C:\\a"},
                                               {"-list", "-PASSWORD=x", "C:\\a.ZIP"},
                                               {"-extract", "C:\\a.ZIP", "-PASSWORD=x"},
                                               {"-add", "-PASSWORD=", "C:\\a", "C:\\a.txt"},
                                               {"-extract", "-PASSWORD=", "C:\\a.ZIP"}}) {
        ArchiverRun r = run(arguments, home());
        EXPECT_EQ(r.exitCode, exitCodeOf(ArchiverExit::Usage));
        EXPECT_NE(r.errors.find("usage"), std::string::npos);
    }
    // The form is right here and the file is absent, so the run gets past the usage check and ends
    // with a code of its own and a message that names the file.
    ArchiverRun missing = add("x", "C:\\Docs\\none", "C:\\Docs\\none.txt");
    EXPECT_EQ(missing.exitCode, exitCodeOf(ArchiverExit::MissingInput));
    EXPECT_NE(missing.errors.find("none.txt"), std::string::npos);
}

// The program's channel is a pipe; the arguments still serve callers that have nothing else.
TEST_F(Pkzip25Test, ThePasswordComesThroughADescriptorOrTheArguments) {
    writeTextFile(doc("a.txt"), "plain text");
    // The space, the quote and the ampersand would be changed by a shell or by quoting rules. The
    // add gets the password through the pipe and the extract below through an argument, so both
    // ways must yield the same bytes.
    ArchiverRun added = add("pa ss\"wR8&", "C:\\Docs\\a", "C:\\Docs\\a.txt");
    ASSERT_EQ(added.exitCode, 0) << added.errors;
    ArchiverRun extracted =
        run({"-extract", "-PASSWORD=pa ss\"wR8&", "C:\\Docs\\a.ZIP"}, home() + "/Out");
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/a.txt"), "plain text");
    // "pa ss" is the beginning of the right password, so a comparison that stopped early would
    // accept it.
    EXPECT_EQ(extract("pa ss", "C:\\Docs\\a.ZIP", home()).exitCode,
              exitCodeOf(ArchiverExit::WrongPassword))
        << "the pipe's bytes to its end are the password, nothing is trimmed or added";

    const std::string empty;
    const std::string tooLong(4097, 'x');
    // In turn: a pipe that ends at once, a password that is too long, a descriptor for which no
    // pipe is set up, a letter in place of a number, and no number at all. The nullptr makes run()
    // start the archiver without a password pipe.
    for (const auto& [descriptor, password] :
         std::vector<std::pair<std::string, const std::string*>>{
             {"3", &empty}, {"3", &tooLong}, {"9", nullptr}, {"x", nullptr}, {"", nullptr}}) {
        ArchiverRun r =
            run({"-extract", "-PASSWORD-FD=" + descriptor, "C:\\Docs\\a.ZIP"}, home(), password);
        EXPECT_EQ(r.exitCode, exitCodeOf(ArchiverExit::Usage)) << descriptor;
    }
}

// Starts the archiver without waiting for it, looks for a sign that it is at work, reads its
// command line while it lives, and then kills it. The order matters: after the kill there is no
// command line left to read.
TEST_F(Pkzip25Test, KilledAddLeavesNoArchiveAndHidesThePassword) {
    {
        // 400 MiB keep the add busy long enough to be caught in the middle. The block ends the
        // stream's life, so that the data is flushed before the archiver opens the file.
        std::ofstream big(doc("big.bin"), std::ios::binary);
        // The same 1 MiB block can be repeated because deflate looks back no more than 32 KiB and
        // so does not find the repetition.
        std::string block = randomBytes(1 << 20, 3);
        for (int i = 0; i < 400; ++i) big << block;
    }
    pid_t child = start({"-add", "-PASSWORD=visible",
                         "C:\\Docs\\big\xC2\xB7"
                         "bin",
                         "C:\\Docs\\big.bin"},
                        home() + "/Docs");
    // Killed once it is at work: its window entry stands.
    const std::string windows = root_.at("run") + "/brennik/windows";
    auto atWork = [&] {
        // The folder appears only when the archiver makes it, and directory_iterator throws on a
        // path that does not exist.
        if (!fs::is_directory(windows)) return false;
        for (const auto& entry : fs::directory_iterator(windows)) {
            if (entry.path().extension() == ".window") return true;
        }
        return false;
    };
    while (!atWork()) {
        // With WNOHANG, waitpid gives 0 while the child still runs. A child that ended early gives
        // its id instead, which stops the test rather than letting the loop wait forever.
        ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the add ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string commandLine = readTextFile("/proc/" + std::to_string(child) + "/cmdline");
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit would mean that the add had finished, and the checks below would then say
    // nothing about a killed one.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the add ended before it could be killed";
    EXPECT_EQ(commandLine.find("visible"), std::string::npos);
    // Seven stars for the seven letters of "visible": the argument is overwritten in place and
    // keeps its length. This must have happened by the time the window entry stands.
    EXPECT_NE(commandLine.find("-PASSWORD=*******"), std::string::npos);
    EXPECT_FALSE(
        fs::exists(doc("big\xC2\xB7"
                       "bin.ZIP")));
}

// A mode change that FUSE lacks (ENOSYS) comes from a file system without modes: the archive and
// the restored file are written without one. Where modes are kept (here), the owner is never
// refused, so a refusal stands: nothing is written.
TEST_F(Pkzip25Test, AModeChangeRefusedIsPassedOverOnlyWhereNoModesAreKept) {
    const std::string content = randomBytes(200000, 4);
    writeTextFile(doc("report.doc"), content);
    writeTextFile(doc("made.doc"), content);
    // Made before a refusal is set, so that the extracts below have an archive even in the case
    // where adds fail.
    ASSERT_EQ(add("pw", "C:\\Docs\\made", "C:\\Docs\\made.doc").exitCode, 0);
    // The two errors that say "not supported" let the work go on, while EPERM stops both the add
    // and the extract.
    const struct {
        int refusal;
        ArchiverExit exit;
    } cases[] = {{ENOSYS, ArchiverExit::Ok},
                 {EOPNOTSUPP, ArchiverExit::Ok},
                 {EPERM, ArchiverExit::NoWriteAccess}};
    for (const auto& c : cases) {
        // The filter is installed in the forked child, so the test's own process can still change
        // modes.
        modeChangeRefusal_ = c.refusal;
        // Clears what the round before left, since a leftover would pass for the result of this
        // round. Removing a file that is absent is no error.
        fs::remove(doc("report.ZIP"));
        fs::remove(home() + "/Out/made.doc");
        ArchiverRun added = add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc");
        EXPECT_EQ(added.exitCode, exitCodeOf(c.exit)) << c.refusal << added.errors;
        EXPECT_EQ(fs::exists(doc("report.ZIP")), c.exit == ArchiverExit::Ok) << c.refusal;
        ArchiverRun extracted = extract("pw", "C:\\Docs\\made.ZIP", home() + "/Out");
        EXPECT_EQ(extracted.exitCode, exitCodeOf(c.exit)) << c.refusal << extracted.errors;
        EXPECT_EQ(fs::exists(home() + "/Out/made.doc"), c.exit == ArchiverExit::Ok) << c.refusal;
        if (c.exit == ArchiverExit::Ok) {
            EXPECT_EQ(readTextFile(home() + "/Out/made.doc"), content);
        }
        EXPECT_EQ(readTextFile(doc("report.doc")), content);
        // One entry after a success and none after a refusal, so a leftover temporary fails the
        // test in either case.
        EXPECT_EQ(std::distance(fs::directory_iterator(home() + "/Out"), fs::directory_iterator()),
                  c.exit == ArchiverExit::Ok ? 1 : 0);
    }
}

// The runs of a file that hold data, as the file system keeps them: [start, end) each.
std::vector<std::pair<off_t, off_t>> dataRuns(const std::string& path) {
    // Hops from data to hole to data. For 1 MiB of data, a hole up to 4 MiB and data to the end at
    // 5 MiB, it yields [0, 1 MiB) and [4 MiB, 5 MiB). The end of a file counts as a hole, so a
    // last run of data is closed too.
    std::vector<std::pair<off_t, off_t>> runs;
    int fd = ::open(path.c_str(), O_RDONLY);
    off_t end = ::lseek(fd, 0, SEEK_END);
    // lseek gives -1 when no data follows, which ends the loop. An empty file, or one that could
    // not be opened, therefore gives an empty list.
    for (off_t at = ::lseek(fd, 0, SEEK_DATA); at >= 0 && at < end;) {
        off_t hole = ::lseek(fd, at, SEEK_HOLE);
        runs.emplace_back(at, hole);
        at = ::lseek(fd, hole, SEEK_DATA);
    }
    ::close(fd);
    return runs;
}

// The runs of whole 4 KiB blocks of bytes that hold a byte other than zero: [start, end) each.
std::vector<std::pair<off_t, off_t>> nonZeroBlocks(const std::string& bytes) {
    const std::size_t block = 4096;
    std::vector<std::pair<off_t, off_t>> runs;
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        const std::size_t end = std::min(at + block, bytes.size());
        if (bytes.find_first_not_of('\0', at) >= end) continue;
        if (!runs.empty() && runs.back().second == static_cast<off_t>(at)) {
            runs.back().second = static_cast<off_t>(end);
        } else {
            runs.emplace_back(static_cast<off_t>(at), static_cast<off_t>(end));
        }
    }
    return runs;
}

// Each block of zeros of the restored file is a hole, the last ones too, and a block with a byte
// of data is data: a sparse image comes back as sparse as cp --sparse=always makes it, with the
// same bytes, whether its data fills whole pieces, a little of each, or single blocks.
TEST_F(Pkzip25Test, BlocksOfZerosComeBackAsHolesAndNothingElseDoes) {
    const std::size_t mib = std::size_t{1} << 20;
    std::string image = randomBytes(mib, 9) + std::string(3 * mib, '\0');
    for (unsigned i = 0; i < 4; ++i) {
        image += randomBytes(64 << 10, 20 + i) + std::string(mib - (64 << 10), '\0');
    }
    // A block of data, a one-block hole, a block that holds a single byte, a run of zeros that
    // ends inside a block, then data to an odd length and zeros to the end.
    image += randomBytes(4096, 30) + std::string(4096, '\0') + std::string(4095, '\0') + 'x';
    image += std::string(10000, '\0') + randomBytes(100000, 10) + std::string(2 * mib, '\0');
    writeTextFile(doc("disk.img"), image);
    ASSERT_EQ(add("pw", "C:\\Docs\\disk", "C:\\Docs\\disk.img").exitCode, 0);
    ArchiverRun extracted = extract("pw", "C:\\Docs\\disk.ZIP", home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/disk.img"), image);
    {
        std::ofstream probe(home() + "/probe");
        probe << 'x';
    }
    fs::resize_file(home() + "/probe", 8 * mib);
    const auto probed = dataRuns(home() + "/probe");
    if (probed.size() != 1 || probed[0].second > 1 << 16) {
        GTEST_SKIP() << "this file system keeps no holes";
    }
    EXPECT_EQ(dataRuns(home() + "/Out/disk.img"), nonZeroBlocks(image));
}

// Where the file system has no anonymous files, a hidden temporary of the run's own stands in:
// owner-only, gone after the run, and after a kill removed by the next run in that folder.
TEST_F(Pkzip25Test, WithoutAnonymousFilesAHiddenTemporaryServesAndGoes) {
    // Stays set for the whole test, so the run that cleans up at the end works without anonymous
    // files too.
    withoutAnonymousFiles_ = true;
    const std::string content = randomBytes(3 << 20, 8);
    writeTextFile(doc("report.doc"), content);
    ArchiverRun added = add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc");
    ASSERT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    ArchiverRun extracted = extract("pw", "C:\\Docs\\report.ZIP", home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/report.doc"), content);
    struct stat archive {};
    ASSERT_EQ(::stat(doc("report.ZIP").c_str(), &archive), 0);
    EXPECT_EQ(archive.st_mode & 07777, 0600u);
    auto hidden = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with('.')) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    EXPECT_TRUE(hidden(home() + "/Docs").empty());
    EXPECT_TRUE(hidden(home() + "/Out").empty());

    {
        std::ofstream big(doc("big.bin"), std::ios::binary);
        std::string block = randomBytes(1 << 20, 3);
        for (int i = 0; i < 400; ++i) big << block;
    }
    pid_t child =
        start({"-add", "-PASSWORD=pw", "C:\\Docs\\big", "C:\\Docs\\big.bin"}, home() + "/Docs");
    // execve keeps the process id, so the id that fork gave names the temporary of the archiver
    // itself.
    const std::string temporary = doc(".pkzip25-" + std::to_string(child) + ".tmp");
    // Waits until something has been written, so that the kill leaves a temporary with content.
    // The existence test comes first because file_size throws on a file that is absent.
    while (!fs::exists(temporary) || fs::file_size(temporary) == 0) {
        ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the add ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(fs::exists(doc("big.ZIP")));
    // SIGKILL cannot be caught, so the killed run had no chance to tidy up and its temporary must
    // still stand here. Without this check the removal tested below could pass for nothing.
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_EQ(add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc").exitCode,
              exitCodeOf(ArchiverExit::Ok));
    EXPECT_FALSE(fs::exists(temporary));
}

// Checks the archive format in both directions against 7-Zip: it opens an archive made here, and
// the archiver opens or refuses archives made by it.
TEST_F(Pkzip25Test, StandardArchiverOpensOursAndOursOpensItsArchives) {
    if (::system("command -v 7z >/dev/null 2>&1") != 0) GTEST_SKIP() << "7z is not installed";
    std::string content = randomBytes(50000, 4) + std::string(50000, 'z');
    writeTextFile(doc("report.doc"), content);
    ASSERT_EQ(add("pw1",
                  "C:\\Docs\\report\xC2\xB7"
                  "doc",
                  "C:\\Docs\\report.doc")
                  .exitCode,
              0);
    std::string command = "cd '" + home() + "/Out' && 7z x -y -ppw1 '" +
                          doc("report\xC2\xB7"
                              "doc.ZIP") +
                          "' >/dev/null";
    ASSERT_EQ(::system(command.c_str()), 0);
    EXPECT_EQ(readTextFile(home() + "/Out/report.doc"), content);

    // 7-Zip stores what does not shrink, as no add of ours does: that archive is refused.
    fs::create_directories(home() + "/Seven");
    for (const char* name : {"seven.txt", "tiny.txt"}) {
        // seven.txt is half made of equal letters and shrinks, so 7-Zip compresses it. The four
        // bytes of tiny.txt cannot shrink, so it stores them, and the extract must refuse that
        // archive.
        writeTextFile(doc(name), std::string(name) == "tiny.txt" ? "tiny" : content);
        std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        command = "cd '" + home() + "/Docs' && 7z a -tzip -mem=AES256 -ppw2 " + stem + ".zip " +
                  name + " >/dev/null";
        ASSERT_EQ(::system(command.c_str()), 0);
        ArchiverRun extracted = extract("pw2", "C:\\Docs\\" + stem + ".zip", home() + "/Seven");
        EXPECT_EQ(extracted.exitCode,
                  exitCodeOf(std::string(name) == "tiny.txt" ? ArchiverExit::NotASafeFile
                                                             : ArchiverExit::Ok))
            << extracted.errors;
    }
    EXPECT_EQ(readTextFile(home() + "/Seven/seven.txt"), content);
    EXPECT_FALSE(fs::exists(home() + "/Seven/tiny.txt"));
    // A wrong password is told apart from damage in archives of the other program as well.
    EXPECT_EQ(extract("nope", "C:\\Docs\\seven.zip", home() + "/Out").exitCode,
              exitCodeOf(ArchiverExit::WrongPassword));
}

// Only a regular file is packed: a link is not followed, a pipe not waited on.
TEST_F(Pkzip25Test, WhatIsNoRegularFileIsRefusedAtOnce) {
    writeTextFile(doc("target.txt"), "the link's target");
    fs::create_symlink(doc("target.txt"), doc("link.txt"));
    ASSERT_EQ(::mkfifo(doc("pipe").c_str(), 0600), 0);
    fs::create_directories(doc("folder"));
    for (const std::string name : {"link.txt", "pipe", "folder"}) {
        const std::string stem = name.substr(0, name.find('.'));
        ArchiverRun added = add("pw", "C:\\Docs\\" + stem, "C:\\Docs\\" + name);
        EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::NotARegularFile))
            << name << ": " << added.errors;
        EXPECT_FALSE(fs::exists(doc(stem + ".ZIP"))) << name;
    }
    EXPECT_EQ(readTextFile(doc("target.txt")), "the link's target");
}

// A file that another program writes to while it is packed gives no archive, and an archive
// of the same name from before stays as it was.
TEST_F(Pkzip25Test, FileWrittenDuringTheAddGivesNoArchive) {
    writeTextFile(doc("log.txt"), "the first log\n");
    ASSERT_EQ(add("pw", "C:\\Docs\\log", "C:\\Docs\\log.txt").exitCode,
              exitCodeOf(ArchiverExit::Ok));
    // Kept in memory, because the second add aims at the same archive name.
    const std::string earlier = readTextFile(doc("log.ZIP"));
    {
        // Opening the stream empties the log first. 48 MiB take long enough to pack that the
        // writer's lines, a millisecond apart, fall within the add.
        std::ofstream big(doc("log.txt"), std::ios::binary);
        std::string block = randomBytes(1 << 20, 8);
        for (int i = 0; i < 48; ++i) big << block;
    }
    pid_t writer = ::fork();
    if (writer == 0) {
        // Appends a line every millisecond until it is stopped.
        int fd = ::open(doc("log.txt").c_str(), O_WRONLY | O_APPEND);
        // The loop has no way out, so the forked copy of the test process never returns into the
        // test framework. The parent kills it after the add.
        for (;;) {
            [[maybe_unused]] ssize_t n = ::write(fd, "one more line\n", 14);
            ::usleep(1000);
        }
    }
    // Gives the writer time to open the file and begin before the add starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ArchiverRun added = add("pw", "C:\\Docs\\log", "C:\\Docs\\log.txt");
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::SourceChanged)) << added.errors;
    EXPECT_EQ(readTextFile(doc("log.ZIP")), earlier);
    for (const auto& entry : fs::directory_iterator(home() + "/Docs")) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// Names as long as the file system allows work, and temporaries that an ended run left are
// removed while a running one's stay.
TEST_F(Pkzip25Test, LongNamesWorkAndEndedRunsTemporariesGo) {
    // The archive's name, the stem with "\xC2\xB7txt.ZIP", is 255 bytes long.
    const std::string stem(246, 'n');
    writeTextFile(doc(stem + ".txt"), "a long name");
    // A child that ends at once and is reaped supplies a process id that has just gone out of use.
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string endedPid = std::to_string(ended);
    const std::string runningPid = std::to_string(::getpid());
    writeTextFile(doc(".pkzip25-" + endedPid + ".tmp"), "ciphertext of a killed add");
    // A run holds its temporary locked while it runs; a killed run's id may be another
    // process's by now (1 always runs), and its temporary is abandoned all the same.
    writeTextFile(doc(".pkzip25-" + runningPid + ".tmp"), "a running add's");
    // The lock stays until the descriptor is closed at the end of the test, so both runs below
    // meet it. O_CLOEXEC keeps the descriptor from passing into the archiver.
    int held = ::open(doc(".pkzip25-" + runningPid + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    writeTextFile(home() + "/Out/.pkzip25-" + endedPid + ".part", "plain text of a killed extract");
    writeTextFile(home() + "/Out/.pkzip25-1.part", "plain text of a run killed long ago");
    // Has the beginning and the ending of a temporary but no number between them, so it must not
    // be taken for one.
    writeTextFile(doc(".pkzip25-notes.tmp"), "the user's own");
    // Neither a pipe nor a link in a temporary's form is one, nor waited on.
    ASSERT_EQ(::mkfifo(doc(".pkzip25-" + endedPid + ".part").c_str(), 0600), 0);
    fs::create_symlink(doc(stem + ".txt"), home() + "/Out/.pkzip25-" + endedPid + ".tmp");

    // The add works in Docs and the extract in Out, so leftovers were placed in both folders.
    ArchiverRun added =
        add("pw", "C:\\Docs\\" + stem + "\xC2\xB7txt", "C:\\Docs\\" + stem + ".txt");
    ASSERT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    ArchiverRun extracted =
        extract("pw", asUnlocked(stem + "\xC2\xB7txt.ZIP", stem), home() + "/Out");
    ASSERT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::Ok)) << extracted.errors;
    EXPECT_EQ(readTextFile(home() + "/Out/" + stem + ".txt"), "a long name");
    EXPECT_FALSE(fs::exists(doc(".pkzip25-" + endedPid + ".tmp")));
    EXPECT_FALSE(fs::exists(home() + "/Out/.pkzip25-" + endedPid + ".part"));
    EXPECT_FALSE(fs::exists(home() + "/Out/.pkzip25-1.part"));
    EXPECT_TRUE(fs::exists(doc(".pkzip25-" + runningPid + ".tmp")));
    EXPECT_TRUE(fs::exists(doc(".pkzip25-notes.tmp")));
    EXPECT_TRUE(fs::is_fifo(doc(".pkzip25-" + endedPid + ".part")));
    // is_symlink looks at the link itself. The link has the name of an ended run's temporary and
    // must outlive the cleaning.
    EXPECT_TRUE(fs::is_symlink(home() + "/Out/.pkzip25-" + endedPid + ".tmp"));
    ::close(held);
}

// Entries in a runtime folder that is not the user's own could be faked: a link there is refused,
// and a folder of the user's that is open to others is closed first.
TEST_F(Pkzip25Test, TheRuntimeFolderMustBeTheUsersOwnAndPrivate) {
    writeTextFile(doc("a.txt"), "a");
    const std::string runtime = root_.at("run") + "/brennik";
    testing::makeFolder(root_.at("elsewhere"));
    // The link leads to a folder that the user owns, so the refusal has to come from its being a
    // link and not from its target.
    fs::create_symlink(root_.at("elsewhere"), runtime);
    ArchiverRun refused = add("pw", "C:\\Docs\\a", "C:\\Docs\\a.txt");
    EXPECT_EQ(refused.exitCode, exitCodeOf(ArchiverExit::NoWindowEntry)) << refused.errors;
    EXPECT_NE(refused.errors.find("not a private folder"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(doc("a.ZIP")));
    // Nothing may have been written through the link before it was refused.
    EXPECT_TRUE(fs::is_empty(root_.at("elsewhere")));

    // Removes the link and leaves its target. A real folder open to everyone (0777) takes its
    // place, and the add must bring it down to 0700 and go on.
    fs::remove(runtime);
    testing::makeFolder(runtime);
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    ArchiverRun added = add("pw", "C:\\Docs\\a", "C:\\Docs\\a.txt");
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::Ok)) << added.errors;
    EXPECT_EQ(fs::status(runtime).permissions(), fs::perms::owner_all);
}

// Without the window entry that the caller waits for, nothing is done; the usage names every
// exit code.
TEST_F(Pkzip25Test, NoWindowEntryMeansNoWorkAndTheUsageNamesEachCode) {
    writeTextFile(doc("a.txt"), "a");
    testing::makeFolder(root_.at("run") + "/brennik");
    // A plain file under this name keeps the folder from being made, so no entry can be written.
    writeTextFile(root_.at("run") + "/brennik/windows",
                  "a file where the registry's folder belongs");
    ArchiverRun added = add("pw", "C:\\Docs\\a", "C:\\Docs\\a.txt");
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::NoWindowEntry)) << added.errors;
    EXPECT_FALSE(fs::exists(doc("a.ZIP")));

    ArchiverRun usage = run({"--help"}, home());
    EXPECT_EQ(usage.exitCode, exitCodeOf(ArchiverExit::Usage));
    for (ArchiverExit exit : kArchiverExits) {
        int code = exitCodeOf(exit);
        // Looks for the code at the start of a line, right-aligned to four columns: 7 is sought as
        // three spaces, "7" and a space, 12 as two spaces, "12" and a space. The closing space
        // keeps a code from matching the beginning of a longer number.
        EXPECT_NE(usage.errors.find("\n" + std::string(code < 10 ? "   " : "  ") +
                                    std::to_string(code) + " "),
                  std::string::npos)
            << code;
    }
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// A shell user's paths mean those files; the Windows forms go through the drive table. Each
// form packs Docs/plan.txt into Docs/plan.ZIP from a folder of its own, and each extract
// writes into the folder it runs in.
TEST_F(Pkzip25Test, EachPathFormMeansTheFileItNames) {
    writeTextFile(doc("plan.txt"), "the plan");
    const struct {
        const char* form;
        std::string runIn;
        std::string stem, file, archive;
    } cases[] = {
        {"absolute", home(), doc("plan"), doc("plan.txt"), doc("plan.ZIP")},
        {"relative to here", home() + "/Docs", "./plan", "./plan.txt", "./plan.ZIP"},
        {"relative to the parent", home() + "/Out", "../Docs/plan", "../Docs/plan.txt",
         "../Docs/plan.ZIP"},
        {"bare", home() + "/Docs", "plan", "plan.txt", "plan.ZIP"},
        {"below here", home(), "Docs/plan", "Docs/plan.txt", "Docs/plan.ZIP"},
        {"on drive C:", home() + "/Out", "C:\\Docs\\plan", "C:\\DOCS\\plan.txt",
         "C:\\Docs\\plan.ZIP"},
        {"on the current drive", home() + "/Out", "\\Docs\\plan", "\\Docs\\plan.txt",
         "\\Docs\\plan.ZIP"},
    };
    const std::string password = "pw";
    for (const auto& c : cases) {
        fs::remove(doc("plan.ZIP"));
        ArchiverRun added = run({"-add", "-PASSWORD-FD=3", c.stem, c.file}, c.runIn, &password);
        ASSERT_EQ(added.exitCode, 0) << c.form << ": " << added.errors;
        ASSERT_TRUE(fs::exists(doc("plan.ZIP"))) << c.form;
        fs::remove(home() + "/Out/plan.txt");
        const std::string into = c.runIn == home() + "/Docs" ? home() + "/Out" : c.runIn;
        std::string archive = c.archive;
        if (into != c.runIn) archive = doc("plan.ZIP");
        ArchiverRun extracted = run({"-extract", "-PASSWORD-FD=3", archive}, into, &password);
        EXPECT_EQ(extracted.exitCode, 0) << c.form << ": " << extracted.errors;
        EXPECT_EQ(readTextFile(into + "/plan.txt"), "the plan") << c.form;
        if (into != home() + "/Docs") fs::remove(into + "/plan.txt");
    }
    EXPECT_EQ(readTextFile(doc("plan.txt")), "the plan");
}

// One name rule, the add's and the extract's: what an add writes always extracts, and a name
// that no extract would take is refused by the add first, in the rule's words.
TEST_F(Pkzip25Test, WhatAnAddWritesExtractsAndWhatNoneWouldIsRefusedFirst) {
    const std::string dot = "\xC2\xB7";
    const struct {
        std::string stem, file;
        bool taken;
    } cases[] = {
        {"my.report", "my.report.doc", true},
        {"report", "report.doc", true},
        {"report", "report.tar.gz", true},
        {"README", "README", true},
        {"report" + dot + "doc", "report.doc", true},
        {"plan", "t2.txt", false},
        {"Report", "report.doc", false},
        {"report.d", "report.doc", false},
        {"report" + dot + "txt", "report.doc", false},
    };
    for (const auto& c : cases) {
        writeTextFile(doc(c.file), "bytes of " + c.file);
        ArchiverRun added = add("pw", "C:\\Docs\\" + c.stem, "C:\\Docs\\" + c.file);
        if (!c.taken) {
            EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::NotASafeFile)) << c.stem;
            EXPECT_NE(added.errors.find("holds only <stem>"), std::string::npos) << added.errors;
            EXPECT_FALSE(fs::exists(doc(c.stem + ".ZIP"))) << c.stem;
            continue;
        }
        ASSERT_EQ(added.exitCode, 0) << c.stem << ": " << added.errors;
        ArchiverRun extracted = extract("pw", "C:\\Docs\\" + c.stem + ".ZIP", home() + "/Out");
        EXPECT_EQ(extracted.exitCode, 0) << c.stem << ": " << extracted.errors;
        EXPECT_EQ(readTextFile(home() + "/Out/" + c.file), "bytes of " + c.file) << c.stem;
        fs::remove(home() + "/Out/" + c.file);
        fs::remove(doc(c.stem + ".ZIP"));
    }
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// A file the user may not read is said as that, which file and which right, not as a right to
// write that is missing: the archive of an extract, the file of an add.
TEST_F(Pkzip25Test, AFileTheUserMayNotReadIsSaidAsSuch) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    writeTextFile(doc("report.doc"), "the report");
    ASSERT_EQ(add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc").exitCode, 0);
    // Another user, who may go everywhere here and write in Out, but read neither file.
    const uid_t nobody = 65534;
    for (const std::string& folder : {root_.path(), home(), home() + "/Docs"}) {
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read |
                                    fs::perms::others_exec | fs::perms::group_read |
                                    fs::perms::group_exec);
    }
    fs::permissions(home() + "/Out", fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root_.at("run"))) {
        ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chown(root_.at("run").c_str(), nobody, nobody), 0);
    fs::permissions(doc("report.doc"), fs::perms::owner_read | fs::perms::owner_write);
    user_ = nobody;

    const std::string password = "pw";
    ArchiverRun extracted =
        run({"-extract", "-PASSWORD-FD=3", doc("report.ZIP")}, home() + "/Out", &password);
    EXPECT_EQ(extracted.exitCode, exitCodeOf(ArchiverExit::NoReadAccess)) << extracted.errors;
    EXPECT_NE(extracted.errors.find(doc("report.ZIP") + ": permission denied, there is no right "
                                                        "to read it"),
              std::string::npos)
        << extracted.errors;
    ArchiverRun added = run({"-add", "-PASSWORD-FD=3", home() + "/Out/report", doc("report.doc")},
                            home() + "/Out", &password);
    EXPECT_EQ(added.exitCode, exitCodeOf(ArchiverExit::NoReadAccess)) << added.errors;
    EXPECT_TRUE(fs::is_empty(home() + "/Out"));
}

}  // namespace
}  // namespace brennik
