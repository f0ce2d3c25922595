// The codec in-process, on real folders through the platform's file door, with one fault at a
// time injected by a wrapper.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <random>

#include "archiver/crafted_safe_file.h"
#include "archiver/piece_unpacker.h"
#include "archiver/safe_file_codec.h"
#include "archiver/safe_file_policy.h"
#include "archiver/stream_digest.h"
#include "support/temp_folder.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::CraftedEntry;
using testing::craftSafeFile;
using testing::deflated;
using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

std::string randomText(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

// The little-endian field of size bytes at at in an archive's bytes.
std::uint64_t fieldAt(const std::string& archive, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size; i-- > 0;) {
        value =
            (value << 8) | static_cast<unsigned char>(archive[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Where an archive's entry data starts: after its local header, name and extra field.
std::uint64_t dataStartOf(const std::string& archive) {
    return 30 + fieldAt(archive, 26, 2) + fieldAt(archive, 28, 2);
}

// Pending files whose writes fail once the file would grow past a limit, as on a full disk.
class FillingPendingFile final : public PendingFileWrapper {
  public:
    FillingPendingFile(std::unique_ptr<PendingFile> target, std::uint64_t limit)
        : PendingFileWrapper(std::move(target)), limit_(limit) {}
    ErrorNumber writeAt(const void* data, std::size_t size, std::uint64_t offset) override {
        if (offset + size > limit_) return ErrorNumber::DiskFull;
        return PendingFileWrapper::writeAt(data, size, offset);
    }

  private:
    std::uint64_t limit_;
};

class RefusingCommit final : public PendingFileWrapper {
  public:
    using PendingFileWrapper::PendingFileWrapper;
    ErrorNumber commit() override { return ErrorNumber::PermissionDenied; }
};

class RefusingReadBack final : public PendingFileWrapper {
  public:
    using PendingFileWrapper::PendingFileWrapper;
    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        return {nullptr, ErrorNumber::DiskNotReady};
    }
};

class FailingReads final : public ReadableFileWrapper {
  public:
    using ReadableFileWrapper::ReadableFileWrapper;
    Result<std::size_t> read(void*, std::size_t) override { return {0, ErrorNumber::DiskNotReady}; }
    Result<std::size_t> readAt(std::uint64_t, void*, std::size_t) override {
        return {0, ErrorNumber::DiskNotReady};
    }
};

// Pending files that keep some bits other than they were written, as a failing disk would: the
// bytes from at on are written XOR mask.
class FlippingPendingFile final : public PendingFileWrapper {
  public:
    FlippingPendingFile(std::unique_ptr<PendingFile> target, std::uint64_t at,
                        std::vector<unsigned char> mask)
        : PendingFileWrapper(std::move(target)), at_(at), mask_(std::move(mask)) {}
    ErrorNumber writeAt(const void* data, std::size_t size, std::uint64_t offset) override {
        std::vector<unsigned char> kept(static_cast<const unsigned char*>(data),
                                        static_cast<const unsigned char*>(data) + size);
        for (std::size_t i = 0; i < mask_.size(); ++i) {
            if (at_ + i >= offset && at_ + i < offset + size) kept[at_ + i - offset] ^= mask_[i];
        }
        return PendingFileWrapper::writeAt(kept.data(), size, offset);
    }

  private:
    std::uint64_t at_;
    std::vector<unsigned char> mask_;
};

// A view of an archive whose byte at at reads changed from the second reading of it by any
// view on, as on a file system that puts a block down wrong after it was first read back.
class ChangingView final : public ReadableFileWrapper {
  public:
    ChangingView(std::unique_ptr<ReadableFile> target, std::uint64_t at,
                 std::shared_ptr<std::atomic<bool>> readBefore)
        : ReadableFileWrapper(std::move(target)), at_(at), readBefore_(std::move(readBefore)) {}
    Result<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        auto read = ReadableFileWrapper::readAt(offset, buffer, size);
        if (read.ok() && at_ >= offset && at_ < offset + read.value &&
            readBefore_->exchange(true)) {
            static_cast<unsigned char*>(buffer)[at_ - offset] ^= 1u;
        }
        return read;
    }

  private:
    std::uint64_t at_;
    std::shared_ptr<std::atomic<bool>> readBefore_;
};

class ChangedOnceRead final : public PendingFileWrapper {
  public:
    ChangedOnceRead(std::unique_ptr<PendingFile> target, std::uint64_t at)
        : PendingFileWrapper(std::move(target)), at_(at) {}
    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        auto view = PendingFileWrapper::openReadBack();
        if (view.ok())
            view.value = std::make_unique<ChangingView>(std::move(view.value), at_, readBefore_);
        return view;
    }

  private:
    std::uint64_t at_;
    std::shared_ptr<std::atomic<bool>> readBefore_ = std::make_shared<std::atomic<bool>>(false);
};

// Pending files whose first view, opened while they grow, fails every read, as fusefat's does.
class BlindWhileGrowing final : public PendingFileWrapper {
  public:
    using PendingFileWrapper::PendingFileWrapper;
    Result<std::unique_ptr<ReadableFile>> openReadBack() override {
        auto view = PendingFileWrapper::openReadBack();
        if (view.ok() && !opened_)
            view.value = std::make_unique<FailingReads>(std::move(view.value));
        opened_ = true;
        return view;
    }

  private:
    bool opened_ = false;
};

// A source whose size, as its stamp says it, is off by a byte from what it holds, as a file
// being written or one the kernel makes up as it is read.
class MisstatedSize final : public ReadableFileWrapper {
  public:
    MisstatedSize(std::unique_ptr<ReadableFile> target, int off)
        : ReadableFileWrapper(std::move(target)), off_(off) {}
    Result<FileStamp> stamp() override {
        auto stamp = ReadableFileWrapper::stamp();
        stamp.value.size =
            static_cast<std::uint64_t>(static_cast<long long>(stamp.value.size) + off_);
        return stamp;
    }

  private:
    int off_;
};

enum class Fault {
    None,
    DiskFullHalfWay,
    CommitRefused,
    ReadBackRefused,
    FolderSyncFails,
    ReadsFail,
    SizeUnderstated,
    SizeOverstated,
    BitFlipped,
    ChecksumBlindChange,
    ChangedOnceRead,
    BlindWhileGrowing
};

// What a pending file held as it was dropped without its name, read back as another program
// would read its blocks.
struct DroppedBytes {
    std::uint64_t written = 0;
    std::uint64_t plain = 0;  // bytes other than zero
};

class WatchedPendingFile final : public PendingFileWrapper {
  public:
    WatchedPendingFile(std::unique_ptr<PendingFile> target, std::shared_ptr<DroppedBytes> seen)
        : PendingFileWrapper(std::move(target)), seen_(std::move(seen)) {}
    ~WatchedPendingFile() override {
        if (committed_) return;
        auto view = openReadBack();
        if (!view.ok()) return;
        std::string bytes(size(), '\0');
        auto read = view.value->readAt(0, bytes.data(), bytes.size());
        seen_->written = read.value;
        seen_->plain = static_cast<std::uint64_t>(
            std::count_if(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(read.value),
                          [](char c) { return c != '\0'; }));
    }
    ErrorNumber commit() override {
        ErrorNumber error = PendingFileWrapper::commit();
        committed_ = !failed(error);
        return error;
    }

  private:
    std::shared_ptr<DroppedBytes> seen_;
    bool committed_ = false;
};

class FaultyFileSystem final : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    Fault fault = Fault::None;
    // Where set, what each file extracted held when it was dropped.
    std::shared_ptr<DroppedBytes> dropped;
    // The size a disk fills at, the bit that flips, or the byte that changes.
    std::uint64_t limit = 0;
    std::vector<unsigned char> change;  // the XOR of a checksum-blind change

    Result<std::unique_ptr<PendingFile>> createPending(const std::string& folder,
                                                       const std::string& name,
                                                       const std::string& temporary) override {
        auto pending = target().createPending(folder, name, temporary);
        if (!pending.ok()) return pending;
        if (fault == Fault::DiskFullHalfWay) {
            pending.value = std::make_unique<FillingPendingFile>(std::move(pending.value), limit);
        } else if (fault == Fault::CommitRefused) {
            pending.value = std::make_unique<RefusingCommit>(std::move(pending.value));
        } else if (fault == Fault::ReadBackRefused) {
            pending.value = std::make_unique<RefusingReadBack>(std::move(pending.value));
        } else if (fault == Fault::BitFlipped && name.ends_with(".ZIP")) {
            pending.value = std::make_unique<FlippingPendingFile>(
                std::move(pending.value), limit / 8,
                std::vector<unsigned char>{static_cast<unsigned char>(1u << (limit % 8))});
        } else if (fault == Fault::ChecksumBlindChange && name.ends_with(".ZIP")) {
            pending.value =
                std::make_unique<FlippingPendingFile>(std::move(pending.value), limit, change);
        } else if (fault == Fault::ChangedOnceRead && name.ends_with(".ZIP")) {
            pending.value = std::make_unique<ChangedOnceRead>(std::move(pending.value), limit);
        } else if (fault == Fault::BlindWhileGrowing && name.ends_with(".ZIP")) {
            // With a change, where one is given, that the disk keeps.
            if (!change.empty()) {
                pending.value =
                    std::make_unique<FlippingPendingFile>(std::move(pending.value), limit, change);
            }
            pending.value = std::make_unique<BlindWhileGrowing>(std::move(pending.value));
        }
        if (dropped && !name.ends_with(".ZIP")) {
            pending.value = std::make_unique<WatchedPendingFile>(std::move(pending.value), dropped);
        }
        return pending;
    }
    ErrorNumber syncFolder(const std::string& path) override {
        if (fault == Fault::FolderSyncFails) return ErrorNumber::DiskNotReady;
        return target().syncFolder(path);
    }
    ReadOpening openForReading(const std::string& path, LinkPolicy links) override {
        ReadOpening opening = target().openForReading(path, links);
        if (fault == Fault::ReadsFail && opening.file) {
            opening.file = std::make_unique<FailingReads>(std::move(opening.file));
        }
        if ((fault == Fault::SizeUnderstated || fault == Fault::SizeOverstated) && opening.file) {
            opening.file = std::make_unique<MisstatedSize>(std::move(opening.file),
                                                           fault == Fault::SizeOverstated ? 1 : -1);
        }
        return opening;
    }
};

class SafeFileCodecTest : public ::testing::Test {
  protected:
    SafeFileCodecTest() {
        testing::makeFolder(docs());
        testing::makeFolder(out());
    }
    std::string docs() const { return root_.at("docs"); }
    std::string out() const { return root_.at("out"); }
    std::string archive() const { return docs() + "/report.ZIP"; }

    ArchiverOutcome pack(const std::string& content) {
        writeTextFile(docs() + "/report.doc", content);
        return codec_.pack(docs() + "/report.doc", "report.doc", archive(), "pw");
    }
    ArchiverOutcome extract(const std::string& password = "pw") {
        return codec_.extract(archive(), password, out());
    }
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder root_;
    PosixFileSystem host_;
    FaultyFileSystem fs_{host_};
    SafeFileCodec codec_{fs_, nullptr};
    const std::string content_ = randomText(3 << 20, 7) + std::string(2 << 20, 'x');
};

TEST_F(SafeFileCodecTest, PackThenExtractGivesTheFileBack) {
    ASSERT_TRUE(pack(content_).ok());
    ArchiverOutcome extracted = extract();
    ASSERT_TRUE(extracted.ok()) << extracted.message;
    EXPECT_EQ(readTextFile(out() + "/report.doc"), content_);
    EXPECT_TRUE(extracted.warning.empty());
}

// Whatever fails, nothing new stands in either folder, and what stood there stays.
TEST_F(SafeFileCodecTest, AFaultOnEitherSideLeavesNothingBehind) {
    const struct {
        const char* name;
        Fault fault;
        bool whilePacking;
        ArchiverExit exit;
    } cases[] = {
        {"DiskFullHalfWayThroughTheAdd", Fault::DiskFullHalfWay, true, ArchiverExit::DiskFull},
        {"ArchiveNameRefused", Fault::CommitRefused, true, ArchiverExit::NoWriteAccess},
        {"ArchiveCannotBeReadBack", Fault::ReadBackRefused, true, ArchiverExit::Failed},
        {"SourceUnreadable", Fault::ReadsFail, true, ArchiverExit::Failed},
        {"SourceHoldsMoreThanItsSize", Fault::SizeUnderstated, true, ArchiverExit::SourceChanged},
        {"SourceHoldsLessThanItsSize", Fault::SizeOverstated, true, ArchiverExit::SourceChanged},
        {"DiskFullHalfWayThroughTheExtract", Fault::DiskFullHalfWay, false, ArchiverExit::DiskFull},
        {"FileNameRefused", Fault::CommitRefused, false, ArchiverExit::NoWriteAccess},
        {"ArchiveUnreadable", Fault::ReadsFail, false, ArchiverExit::DamagedArchive},
    };
    for (const auto& c : cases) {
        fs::remove(archive());
        fs_.fault = Fault::None;
        if (!c.whilePacking) {
            ASSERT_TRUE(pack(content_).ok()) << c.name;
        }
        writeTextFile(out() + "/report.doc", "the file that stood here");
        const auto docsBefore = namesIn(docs());
        fs_.fault = c.fault;
        fs_.limit = content_.size() / 2;
        ArchiverOutcome outcome = c.whilePacking ? pack(content_) : extract();
        EXPECT_EQ(outcome.status, c.exit) << c.name << ": " << outcome.message;
        EXPECT_EQ(namesIn(docs()),
                  c.whilePacking ? std::vector<std::string>{"report.doc"} : docsBefore)
            << c.name;
        EXPECT_EQ(namesIn(out()), std::vector<std::string>{"report.doc"}) << c.name;
        EXPECT_EQ(readTextFile(out() + "/report.doc"), "the file that stood here") << c.name;
    }
}

// The check after the add proves that the bytes on the disk are the bytes written: a single bit
// that the disk keeps flipped anywhere in the archive fails the add, also where inflate would
// not notice (padding after a stored block's header and after the last block) and where the
// authentication code would only fail every later unlock. No archive is left. Every bit of the
// entry's data is tried, and one bit of each byte of the records.
TEST_F(SafeFileCodecTest, TheAddsCheckCatchesASingleFlippedBitAnywhere) {
    // Random bytes go into a stored block; text into a coded one.
    for (const std::string& content :
         {randomText(40, 3), std::string("figures, figures, figures")}) {
        fs_.fault = Fault::None;
        ASSERT_TRUE(pack(content).ok());
        const std::string written = readTextFile(archive());
        const std::uint64_t dataStart = dataStartOf(written);
        const std::uint64_t dataEnd = dataStart + fieldAt(written, 18, 4);
        fs::remove(archive());
        fs_.fault = Fault::BitFlipped;
        for (std::uint64_t bit = 0; bit < written.size() * 8; ++bit) {
            const std::uint64_t byte = bit / 8;
            const bool inTheData = byte >= dataStart && byte < dataEnd;
            if (!inTheData && bit % 8 != byte % 8) continue;
            fs_.limit = bit;
            ArchiverOutcome outcome = pack(content);
            ASSERT_EQ(outcome.status, ArchiverExit::Failed) << "bit " << bit << ", byte " << byte;
            ASSERT_EQ(namesIn(docs()), std::vector<std::string>{"report.doc"}) << "bit " << bit;
        }
    }
}

// The XOR of a multiple of CRC-32's polynomial, which no checksum of the bytes can see.
const std::vector<unsigned char> kChecksumBlindChange = {0x41, 0x06, 0x71, 0xDB, 0x01};

// A change on the disk that the enciphered piece's checksum cannot see still fails the add: the
// piece no longer deciphers to the source's.
TEST_F(SafeFileCodecTest, TheAddsCheckCatchesAChangeItsChecksumCannotSee) {
    const std::vector<unsigned char>& blind = kChecksumBlindChange;
    std::string piece = randomText(4096, 5);
    std::string changed = piece;
    for (std::size_t i = 0; i < blind.size(); ++i) changed[1000 + i] ^= static_cast<char>(blind[i]);
    auto bytes = [](const std::string& text) {
        return reinterpret_cast<const unsigned char*>(text.data());
    };
    ASSERT_EQ(checksumOf(bytes(piece), piece.size()), checksumOf(bytes(changed), changed.size()));

    // Random bytes go into a stored block, which an inflate passes through as they are.
    const std::string content = randomText(100000, 6);
    ASSERT_TRUE(pack(content).ok());
    const std::string written = readTextFile(archive());
    const std::uint64_t dataStart = dataStartOf(written);
    fs::remove(archive());
    fs_.fault = Fault::ChecksumBlindChange;
    fs_.change = blind;
    fs_.limit = dataStart + 1000;
    ArchiverOutcome outcome = pack(content);
    EXPECT_EQ(outcome.status, ArchiverExit::Failed) << outcome.message;
    EXPECT_EQ(namesIn(docs()), std::vector<std::string>{"report.doc"});
}

// Each piece is checked once it is written, while the rest is packed; a piece that changes after
// that, whatever changed it, still fails the add.
TEST_F(SafeFileCodecTest, APieceThatChangesAfterItsCheckStillFailsTheAdd) {
    const std::string content = randomText(3 * zip::kWrittenPieceSize / 2, 7);
    ASSERT_TRUE(pack(content).ok());
    const std::string written = readTextFile(archive());
    const std::uint64_t dataStart = dataStartOf(written);
    for (std::uint64_t at : {dataStart + 1000, dataStart + zip::kWrittenPieceSize + 1000}) {
        fs::remove(archive());
        fs_.fault = Fault::ChangedOnceRead;
        fs_.limit = at;
        ArchiverOutcome outcome = pack(content);
        EXPECT_EQ(outcome.status, ArchiverExit::Failed) << at << ": " << outcome.message;
        EXPECT_EQ(namesIn(docs()), std::vector<std::string>{"report.doc"}) << at;
    }
}

// Where the view opened while the archive grows reads nothing, as fusefat's, every piece is
// checked whole after the last write: the add counts, and a change that the disk keeps fails it,
// even one that the piece's checksum cannot see.
TEST_F(SafeFileCodecTest, PiecesUncheckedWhileWrittenAreCheckedWholeAfterTheLastWrite) {
    const std::string content =
        randomText(zip::kWrittenPieceSize, 8) + std::string(zip::kWrittenPieceSize / 2, 'x');
    fs_.fault = Fault::BlindWhileGrowing;
    ArchiverOutcome packed = pack(content);
    ASSERT_TRUE(packed.ok()) << packed.message;
    ASSERT_TRUE(extract().ok());
    EXPECT_EQ(readTextFile(out() + "/report.doc"), content);

    const std::string written = readTextFile(archive());
    const std::uint64_t dataStart = dataStartOf(written);
    fs::remove(archive());
    fs_.change = kChecksumBlindChange;
    fs_.limit = dataStart + 1000;
    ArchiverOutcome outcome = pack(content);
    EXPECT_EQ(outcome.status, ArchiverExit::Failed) << outcome.message;
    EXPECT_EQ(namesIn(docs()), std::vector<std::string>{"report.doc"});
}

// Once the output has its name it is whole: a folder that cannot be flushed then is a warning,
// on both sides, and the output stands.
TEST_F(SafeFileCodecTest, AFolderThatCannotBeFlushedAfterTheNameIsAWarning) {
    fs_.fault = Fault::FolderSyncFails;
    ArchiverOutcome packed = pack(content_);
    ASSERT_TRUE(packed.ok()) << packed.message;
    EXPECT_NE(packed.warning.find("could not be flushed"), std::string::npos);
    ArchiverOutcome extracted = extract();
    ASSERT_TRUE(extracted.ok()) << extracted.message;
    EXPECT_NE(extracted.warning.find("could not be flushed"), std::string::npos);
    EXPECT_EQ(readTextFile(out() + "/report.doc"), content_);
}

// A pipe, a folder or a link is never waited on nor read as a file.
TEST_F(SafeFileCodecTest, WhatIsNoFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(archive().c_str(), 0600), 0);
    EXPECT_EQ(extract().status, ArchiverExit::NotASafeFile);
    fs::remove(archive());
    fs::create_directory(archive());
    EXPECT_EQ(extract().status, ArchiverExit::NotASafeFile);

    ASSERT_EQ(::mkfifo((docs() + "/pipe.doc").c_str(), 0600), 0);
    EXPECT_EQ(codec_.pack(docs() + "/pipe.doc", "pipe.doc", docs() + "/pipe.ZIP", "pw").status,
              ArchiverExit::NotARegularFile);
    fs::create_symlink(docs() + "/pipe.doc", docs() + "/link.doc");
    EXPECT_EQ(codec_.pack(docs() + "/link.doc", "link.doc", docs() + "/link.ZIP", "pw").status,
              ArchiverExit::NotARegularFile);
    EXPECT_TRUE(namesIn(out()).empty());
}

// What an archive holds under a right password check and authentication code decides the
// exit, and nothing is written unless it is the whole, right file.
TEST_F(SafeFileCodecTest, CraftedSafeFilesAreRefusedByWhatTheyHold) {
    const std::string plain = "the quarterly figures, twice: the quarterly figures";
    auto withTail = [&](std::size_t extra) {
        CraftedEntry entry;
        entry.stream = deflated(plain) + std::string(extra, '\0');
        entry.plainSize = plain.size();
        return entry;
    };
    const struct {
        const char* name;
        CraftedEntry entry;
        const char* password;
        ArchiverExit exit;
    } cases[] = {
        {"Whole", withTail(0), "pw", ArchiverExit::Ok},
        {"WrongPassword", withTail(0), "wrong", ArchiverExit::WrongPassword},
        {"OneByteAfterTheEnd", withTail(1), "pw", ArchiverExit::DamagedArchive},
        {"SevenBytesAfterTheEnd", withTail(7), "pw", ArchiverExit::DamagedArchive},
        {"NineBytesAfterTheEnd", withTail(9), "pw", ArchiverExit::DamagedArchive},
        {"SizeSaysLess",
         [&] {
             CraftedEntry e = withTail(0);
             e.plainSize -= 1;
             return e;
         }(),
         "pw", ArchiverExit::DamagedArchive},
        {"SizeSaysMore",
         [&] {
             CraftedEntry e = withTail(0);
             e.plainSize += 1;
             return e;
         }(),
         "pw", ArchiverExit::DamagedArchive},
        {"NoDeflateStream",
         [&] {
             CraftedEntry e;
             e.stream = "\xFF\xFF\xFF\xFF no deflate data";
             e.plainSize = 10;
             return e;
         }(),
         "pw", ArchiverExit::DamagedArchive},
        {"StoredAsItIs",
         [&] {
             CraftedEntry e;
             e.method = zip::kMethodStored;
             e.stream = plain;
             e.plainSize = plain.size();
             return e;
         }(),
         "pw", ArchiverExit::NotASafeFile},
        {"Lzma",
         [&] {
             CraftedEntry e = withTail(0);
             e.method = 14;
             return e;
         }(),
         "pw", ArchiverExit::UnsupportedMethod},
        {"NamedAfterAnotherFile",
         [&] {
             CraftedEntry e = withTail(0);
             e.name = ".profile";
             return e;
         }(),
         "pw", ArchiverExit::NotASafeFile},
        {"NameLongerThanAFileName",
         [&] {
             CraftedEntry e = withTail(0);
             e.name = "report." + std::string(300, 'x');
             return e;
         }(),
         "pw", ArchiverExit::NotASafeFile},
    };
    for (const auto& c : cases) {
        fs::remove_all(out());
        testing::makeFolder(out());
        writeTextFile(archive(), craftSafeFile(c.entry));
        ArchiverOutcome outcome = extract(c.password);
        EXPECT_EQ(outcome.status, c.exit) << c.name << ": " << outcome.message;
        if (c.exit == ArchiverExit::Ok) {
            EXPECT_EQ(namesIn(out()), std::vector<std::string>{c.entry.name}) << c.name;
            EXPECT_EQ(readTextFile(out() + "/" + c.entry.name), plain) << c.name;
        } else {
            EXPECT_TRUE(namesIn(out()).empty()) << c.name;
        }
    }
}

// The headers are not authenticated: an entry renamed in both to another file of the same
// length is refused before a byte is written, and a flipped byte past the password check is
// damage, not a wrong password.
TEST_F(SafeFileCodecTest, EditedHeadersAndDamagedContentAreSaidAsSuch) {
    ASSERT_TRUE(pack(content_).ok());
    const std::string ours = readTextFile(archive());
    std::string renamed = ours;
    for (auto at = renamed.find("report.doc"); at != std::string::npos;
         at = renamed.find("report.doc")) {
        renamed.replace(at, 10, "secret.doc");
    }
    writeTextFile(archive(), renamed);
    EXPECT_EQ(extract().status, ArchiverExit::NotASafeFile);
    EXPECT_TRUE(namesIn(out()).empty());

    std::string flipped = ours;
    flipped[flipped.size() / 2] ^= 0x10;
    writeTextFile(archive(), flipped);
    EXPECT_EQ(extract().status, ArchiverExit::DamagedArchive);
    EXPECT_EQ(extract("wrong").status, ArchiverExit::WrongPassword);
    EXPECT_TRUE(namesIn(out()).empty());
}

// An extract that fails after it wrote plain bytes leaves none of them in the blocks its
// temporary frees: damage found at the end, a full disk halfway, a name that cannot be given.
TEST_F(SafeFileCodecTest, AnExtractThatFailsZeroesWhatItWroteBeforeItDropsIt) {
    ASSERT_TRUE(pack(content_).ok());
    const std::string ours = readTextFile(archive());
    const struct {
        const char* name;
        Fault fault;
        bool damagedAtTheEnd;
        ArchiverExit exit;
    } cases[] = {
        {"DamageFoundAtTheEnd", Fault::None, true, ArchiverExit::DamagedArchive},
        {"DiskFullHalfWay", Fault::DiskFullHalfWay, false, ArchiverExit::DiskFull},
        {"NameRefused", Fault::CommitRefused, false, ArchiverExit::NoWriteAccess},
    };
    for (const auto& c : cases) {
        std::string archived = ours;
        // The last byte of the entry's data, just before its authentication code.
        if (c.damagedAtTheEnd) archived[archived.find("PK\x01\x02") - 11] ^= 0x01;
        writeTextFile(archive(), archived);
        fs_.fault = c.fault;
        fs_.limit = content_.size() / 2;
        fs_.dropped = std::make_shared<DroppedBytes>();
        EXPECT_EQ(extract().status, c.exit) << c.name;
        EXPECT_GT(fs_.dropped->written, 0u) << c.name << ": nothing was written to zero";
        EXPECT_EQ(fs_.dropped->plain, 0u) << c.name;
        EXPECT_TRUE(namesIn(out()).empty()) << c.name;
    }
}

// The pieces' lengths that our archives carry are a hint, outside the authenticated content:
// whatever they say, an extract gives the right bytes or refuses, never other bytes.
TEST_F(SafeFileCodecTest, AHostilePieceHintGivesTheRightBytesOrNone) {
    ASSERT_TRUE(pack(content_).ok());
    const std::string ours = readTextFile(archive());
    testing::MemoryArchive memory(ours);
    zip::ParsedEntry parsed;
    ASSERT_TRUE(zip::parseSafeFile(memory, memory.size(), archive(), parsed).ok());
    ASSERT_TRUE(parsed.entry.pieces);
    ASSERT_GE(parsed.entry.pieces->storedSizes.size(), 4u);
    const std::uint64_t directoryAt = parsed.dataOffset + parsed.entry.storedSize;
    using Sizes = std::vector<std::uint32_t>;
    const struct {
        const char* name;
        std::function<void(zip::PieceHint&)> edit;
    } cases[] = {
        {"AsWritten", [](zip::PieceHint&) {}},
        {"Shifted",
         [](zip::PieceHint& h) {
             h.storedSizes[0] += 1;
             h.storedSizes[1] -= 1;
         }},
        {"ShiftedByAFlush",
         [](zip::PieceHint& h) {
             h.storedSizes[0] -= 5;
             h.storedSizes[1] += 5;
         }},
        {"Swapped", [](zip::PieceHint& h) { std::swap(h.storedSizes[1], h.storedSizes[2]); }},
        {"TooMany",
         [](zip::PieceHint& h) {
             std::uint32_t last = h.storedSizes.back();
             h.storedSizes.back() = last / 2;
             h.storedSizes.push_back(last - last / 2);
         }},
        {"TooFew",
         [](zip::PieceHint& h) {
             h.storedSizes[0] += h.storedSizes[1];
             h.storedSizes.erase(h.storedSizes.begin() + 1);
         }},
        {"TwoPiecesAsOne",
         [](zip::PieceHint& h) {
             h.plainSize *= 2;
             Sizes merged;
             for (std::size_t i = 0; i < h.storedSizes.size(); i += 2) {
                 merged.push_back(h.storedSizes[i] +
                                  (i + 1 < h.storedSizes.size() ? h.storedSizes[i + 1] : 0));
             }
             h.storedSizes = merged;
         }},
        {"HalfPieces", [](zip::PieceHint& h) { h.plainSize /= 2; }},
        {"Empty", [](zip::PieceHint& h) { h.storedSizes.clear(); }},
    };
    for (const auto& c : cases) {
        zip::EntryRecord entry = parsed.entry;
        c.edit(*entry.pieces);
        writeTextFile(archive(), ours.substr(0, directoryAt) +
                                     zip::encodeCentralDirectory(entry, directoryAt));
        fs::remove_all(out());
        testing::makeFolder(out());
        ArchiverOutcome outcome = extract();
        if (outcome.ok()) {
            EXPECT_EQ(readTextFile(out() + "/report.doc"), content_) << c.name;
        } else {
            EXPECT_TRUE(namesIn(out()).empty()) << c.name << ": " << outcome.message;
        }
        EXPECT_TRUE(outcome.ok()) << c.name << ": a wrong hint falls back to one stream";
    }
}

// Another add may cut its stream in pieces of another size: any size from 64 KiB up to the
// pieces this add writes is followed on all cores; larger ones would pass the extract's memory
// bound and smaller ones fill its window, so they go on one stream. Either way the bytes come back.
TEST_F(SafeFileCodecTest, PiecesOfAnotherSizeAreFollowedUpToTheWrittenSize) {
    std::string plain;
    for (unsigned line = 0; plain.size() < 3 * zip::kWrittenPieceSize + 12345; ++line) {
        plain += "line " + std::to_string(line) + " of the report, " + randomText(8, line) + "\n";
    }
    const struct {
        std::uint32_t pieceSize;
        bool followed;
    } cases[] = {
        {4 << 10, false},
        {64 << 10, true},
        {384 << 10, true},
        {zip::kWrittenPieceSize, true},
        {2 * zip::kWrittenPieceSize, false},
    };
    for (const auto& c : cases) {
        const testing::PiecedStream pieced = testing::deflatedInPieces(plain, c.pieceSize);
        const zip::PieceHint hint{c.pieceSize, pieced.storedSizes};
        EXPECT_EQ(hintFits(hint, pieced.stream.size(), plain.size()), c.followed) << c.pieceSize;
        CraftedEntry entry;
        entry.stream = pieced.stream;
        entry.plainSize = plain.size();
        entry.pieces = hint;
        fs::remove_all(out());
        testing::makeFolder(out());
        writeTextFile(archive(), craftSafeFile(entry));
        ArchiverOutcome outcome = extract();
        ASSERT_TRUE(outcome.ok()) << c.pieceSize << ": " << outcome.message;
        EXPECT_EQ(readTextFile(out() + "/report.doc"), plain) << c.pieceSize;
    }
}

}  // namespace
}  // namespace brennik
