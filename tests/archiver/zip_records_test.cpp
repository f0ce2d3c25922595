// The records of a one-entry archive, encoded and parsed in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "archiver/crafted_safe_file.h"
#include "archiver/safe_file_policy.h"

namespace brennik {
namespace {

using testing::CraftedEntry;
using testing::craftSafeFile;
using testing::deflated;
using testing::MemoryArchive;

// An archive of any size whose bytes are those given at its start and at its end, zeros
// between: enough for the records of an entry of many GiB.
class SparseArchive final : public zip::ArchiveReader {
  public:
    // The tail must not start before the head ends: byteAt looks in the head first, so an overlap
    // would hide the tail's first bytes.
    SparseArchive(std::string head, std::uint64_t tailAt, std::string tail)
        : head_(std::move(head)), tailAt_(tailAt), tail_(std::move(tail)) {}
    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        // A read that ends exactly at size() passes; one byte more is refused before the buffer is
        // touched. The parameter hides the method of the same name, hence this->size().
        if (offset + size > this->size()) return false;
        auto* out = static_cast<char*>(buffer);
        for (std::size_t i = 0; i < size; ++i) out[i] = byteAt(offset + i);
        return true;
    }
    std::uint64_t size() const { return tailAt_ + tail_.size(); }

  private:
    char byteAt(std::uint64_t at) const {
        if (at < head_.size()) return head_[at];
        if (at >= tailAt_) return tail_[at - tailAt_];
        return 0;
    }
    std::string head_;
    std::uint64_t tailAt_;
    std::string tail_;
};

// Both sizes are above what a 32-bit field can hold (4 GiB less one byte), so the records encoded
// from this entry need their 64-bit forms.
zip::EntryRecord bigEntry() {
    zip::EntryRecord entry;
    entry.name = "disk.img";
    entry.aes = zip::AesField{};
    // ZIP keeps the Unix mode, here file type and permissions 0600, in the upper 16 bits of the
    // external attributes.
    entry.externalAttributes = (zip::kUnixRegularFile | 0600) << 16;
    entry.plainSize = std::uint64_t{6} << 30;
    entry.storedSize = (std::uint64_t{5} << 30) + 28;
    entry.modified = 1700000000;
    return entry;
}

TEST(ZipRecordsTest, Zip64RecordsOfAnEntryPastFourGiBParseBack) {
    zip::EntryRecord entry = bigEntry();
    std::string local = zip::encodeLocalHeader(entry, true);
    // The entry's stored bytes are never built. The directory begins right after them, and
    // SparseArchive answers zeros for the 5 GiB and 28 bytes between local header and directory.
    std::uint64_t central = local.size() + entry.storedSize;
    SparseArchive archive(local, central, zip::encodeCentralDirectory(entry, central));
    zip::ParsedEntry parsed;
    ArchiverOutcome outcome = zip::parseSafeFile(archive, archive.size(), "big.ZIP", parsed);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(parsed.entry.name, "disk.img");
    EXPECT_EQ(parsed.entry.plainSize, entry.plainSize);
    EXPECT_EQ(parsed.entry.storedSize, entry.storedSize);
    // The entry starts at offset 0, so its data begins where the local header ends.
    EXPECT_EQ(parsed.dataOffset, local.size());
    EXPECT_EQ(parsed.entry.modified, 1700000000);
    EXPECT_EQ(parsed.entry.aes->strength, 3);
}

// A cut or changed tail is refused with its reason, never read past.
TEST(ZipRecordsTest, DamagedTailsAreRefused) {
    CraftedEntry crafted;
    crafted.stream = deflated("some plain text");
    // Set by hand, so it has to match the text above: "some plain text" is 15 characters.
    crafted.plainSize = 15;
    const std::string whole = craftSafeFile(crafted);
    // Searched from the back, because the same four bytes could also turn up earlier, in the
    // compressed data. Both offsets anchor the cuts and patches in the table below.
    const std::size_t end = whole.rfind("PK\x05\x06");
    const std::size_t central = whole.rfind("PK\x01\x02");
    const struct {
        const char* name;
        std::string bytes;
        ArchiverExit exit;
    } cases[] = {
        {"Whole", whole, ArchiverExit::Ok},
        {"EndRecordCut", whole.substr(0, whole.size() - 1), ArchiverExit::DamagedArchive},
        {"NoEndRecord", whole.substr(0, end), ArchiverExit::DamagedArchive},
        {"ByteAfterTheEnd", whole + "x", ArchiverExit::DamagedArchive},
        {"DirectoryCut", whole.substr(0, central + 10) + whole.substr(end),
         ArchiverExit::DamagedArchive},
        {"DirectoryOffsetPastTheEnd",
         [&] {
             std::string b = whole;
             // Bytes 16 to 19 of the end record hold the directory's offset, low byte first.
             // Setting the highest to 0x7F gives at least 0x7F000000, nearly 2 GiB, in an archive
             // of a few hundred bytes at most.
             b[end + 19] = '\x7F';
             return b;
         }(),
         ArchiverExit::DamagedArchive},
        {"TwoEntriesCounted",
         [&] {
             std::string b = whole;
             // The end record counts entries twice, for this disk at byte 8 and in total at byte
             // 10. Both are changed so that they agree on two, and the expected answer is
             // NotASafeFile, not damage.
             b[end + 8] = 2;
             b[end + 10] = 2;
             return b;
         }(),
         ArchiverExit::NotASafeFile},
        {"Zip64MarkWithoutItsRecords",
         [&] {
             std::string b = whole;
             // An offset of 0xFFFFFFFF is ZIP's mark that the real value stands in a zip64 record,
             // which this archive does not have.
             std::memset(b.data() + end + 16, 0xFF, 4);
             return b;
         }(),
         ArchiverExit::DamagedArchive},
        {"Empty", "", ArchiverExit::DamagedArchive},
    };
    for (const auto& c : cases) {
        MemoryArchive archive(c.bytes);
        zip::ParsedEntry parsed;
        EXPECT_EQ(zip::parseSafeFile(archive, archive.size(), "report.ZIP", parsed).status, c.exit)
            << c.name;
    }
}

// Each decoder reads only the span it is given: every record, cut anywhere, is refused (under
// AddressSanitizer a read past the span's end fails too), and a whole one leaves exactly what
// follows it.
TEST(ZipRecordsTest, DecodersReadOnlyTheSpanTheyAreGiven) {
    zip::EntryRecord entry = bigEntry();
    const std::string local = zip::encodeLocalHeader(entry, true);
    // The directory is encoded as if it lay at 8 GiB, past 32 bits, so that the zip64 end record
    // and its locator are written too. No archive is parsed here, so the offset need not fit the
    // local header.
    const std::string directory = zip::encodeCentralDirectory(entry, std::uint64_t{1} << 33);
    // The records are found from the back, where their sizes are fixed: end record, then locator,
    // then zip64 end record. What is left in front is the central header, whose length varies with
    // its name and extra field.
    const std::size_t end = directory.size() - zip::EndRecord::kSize;
    const std::size_t locator = end - zip::Zip64Locator::kSize;
    const std::size_t zip64End = locator - zip::Zip64EndRecord::kSize;
    const struct {
        const char* name;
        std::string bytes;
        // The span is passed by reference because a decoder moves it past what it has read; the
        // check on leftover bytes below depends on that.
        std::function<bool(std::span<const unsigned char>&)> decode;
    } records[] = {
        {"CentralHeader", directory.substr(0, zip64End),
         [](auto& in) { return zip::CentralHeader{}.decodeFrom(in); }},
        {"Zip64EndRecord", directory.substr(zip64End, zip::Zip64EndRecord::kSize),
         [](auto& in) { return zip::Zip64EndRecord{}.decodeFrom(in); }},
        {"Zip64Locator", directory.substr(locator, zip::Zip64Locator::kSize),
         [](auto& in) { return zip::Zip64Locator{}.decodeFrom(in); }},
        {"EndRecord", directory.substr(end),
         [](auto& in) { return zip::EndRecord{}.decodeFrom(in); }},
        {"LocalHeader", local,
         [](auto& in) {
             // The fixed part comes first, since it carries the lengths of the name and extra
             // field. With && the second step is not tried once the first has failed.
             zip::LocalHeader header;
             return header.decodeFixedFrom(in) && header.decodeNameAndExtraFrom(in);
         }},
    };
    for (const auto& r : records) {
        // Each on a heap block of its own size, so that a read past it is a read past the block.
        for (std::size_t size = 0; size <= r.bytes.size(); ++size) {
            std::vector<unsigned char> bytes(r.bytes.begin(),
                                             r.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            // Spare capacity would belong to the same block, and a read into it could go
            // unnoticed.
            bytes.shrink_to_fit();
            std::span<const unsigned char> in(bytes.data(), size);
            // The loop runs from an empty span to the full record, and only the last round may
            // succeed.
            EXPECT_EQ(r.decode(in), size == r.bytes.size()) << r.name << " cut to " << size;
        }
        std::vector<unsigned char> followed(r.bytes.begin(), r.bytes.end());
        followed.push_back('!');
        std::span<const unsigned char> in(followed);
        // One byte more than the record must not disturb the decoder: it takes its own bytes and
        // leaves a span of one, the '!'.
        ASSERT_TRUE(r.decode(in)) << r.name;
        EXPECT_EQ(in.size(), 1u) << r.name;
    }
    // Signature, then CRC 1, stored size 2 and plain size 3, each four bytes with the low byte
    // first: 16 bytes in all.
    const unsigned char descriptor[] = {0x50, 0x4b, 0x07, 0x08, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    zip::DataDescriptor read;
    ASSERT_TRUE(read.decodeFrom(descriptor));
    EXPECT_EQ(read.crc, 1u);
    EXPECT_EQ(read.storedSize, 2u);
    EXPECT_EQ(read.plainSize, 3u);
    // The signature is optional, so the 12 bytes after it decode as well. Starting one byte in
    // leaves 15 bytes that fit neither form.
    EXPECT_TRUE(read.decodeFrom(std::span(descriptor).subspan(4)));
    EXPECT_FALSE(read.decodeFrom(std::span(descriptor).subspan(1)));
}

}  // namespace
}  // namespace brennik
