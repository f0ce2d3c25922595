/*
 * Writes and reads the bytes around the single AES-enciphered entry of a ZIP archive. Going out,
 * an EntryRecord becomes a local header, for the place before the entry's data, and a central
 * directory with its end records, for the place after it. Coming in, parseSafeFile works from the
 * back: the end record leads to the directory, the directory to the entry, and the local header is
 * then held against what the directory said. Later steps subtract offsets that earlier ones have
 * bounded, so their order matters. Refusals come back as an ArchiverOutcome that keeps damaged
 * records apart from archives of another shape.
 */
#include "archiver/zip_layout.h"

#include <ctime>
#include <limits>
#include <vector>

namespace brennik::zip {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraTimestamp = 0x5455;
constexpr std::uint16_t kExtraAes = 0x9901;
constexpr std::uint16_t kVersionNeeded = 51;  // AES; it covers Zip64 (45)
// The high byte names the system, here 3, and tells readers how to take the external attributes;
// readCentralRecord gets it back with >> 8.
constexpr std::uint16_t kVersionMadeBy = (kSystemUnix << 8) | 63;
// A full 32-bit place does not hold a value: it says that the real one stands in a Zip64 record.
// So a size of exactly 0xFFFFFFFF has to go there too, and the comparisons below use >=.
constexpr std::uint32_t kNoRoom32 = 0xFFFFFFFF;
constexpr std::uint16_t kNoRoom16 = 0xFFFF;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kCentralFixedSize = 46;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kUnixTypeMask = 0170000;  // the file-type bits of a Unix mode
constexpr std::size_t kLongestFileName = 255;  // bytes, as the host's file systems allow

// Collects fields in little-endian order whatever the machine's own order is. Values come in as 64
// bits and lose their upper bytes without notice, so a caller clamps or checks what may not fit.
class ByteWriter {
  public:
    void u8(std::uint64_t v) { bytes_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(std::uint64_t v) { put(v, 2); }
    void u32(std::uint64_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void raw(const std::string& text) { bytes_ += text; }
    std::string take() { return std::move(bytes_); }

  private:
    // The lowest byte goes first: put(0x0102, 2) appends 02, then 01.
    void put(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) u8(v >> (8 * i));
    }
    std::string bytes_;
};

// Little-endian fields of a buffer; a read past its end leaves ok() false.
class ByteReader {
  public:
    // Keeps only a pointer, so the buffer must outlive the reader. Once a read fails, the later
    // ones fail as well and give 0 or an empty string; a caller can therefore read a whole run of
    // fields and ask ok() once at the end.
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::string text(std::size_t size) {
        if (!has(size)) return fail();
        std::string out(reinterpret_cast<const char*>(data_ + pos_), size);
        pos_ += size;
        return out;
    }
    // Compares with what is left instead of adding size to pos_, as the sum could overflow. pos_
    // never passes size_, so the subtraction cannot wrap.
    bool has(std::size_t size) const { return ok_ && size <= size_ - pos_; }
    bool ok() const { return ok_; }
    // Zero after a failure, which ends loops that run while something is left.
    std::size_t left() const { return ok_ ? size_ - pos_ : 0; }

  private:
    std::string fail() {
        ok_ = false;
        return {};
    }
    // A field that is only partly there is not read at all: the position stays and the reader is
    // marked as failed.
    std::uint64_t take(int size) {
        if (!has(static_cast<std::size_t>(size))) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= std::uint64_t{data_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
        pos_ += static_cast<std::size_t>(size);
        return v;
    }
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The timestamp field has four signed bytes, enough up to 2147483647, in January 2038. For a
// moment outside that range writeCommonExtras leaves the field out, and only the DOS time remains.
bool fitsTimestamp(std::int64_t modified) {
    return modified >= std::numeric_limits<std::int32_t>::min() &&
           modified <= std::numeric_limits<std::int32_t>::max();
}

// Each extra field starts with its id and the size of its body, without those four bytes. The
// timestamp's body is 1 + 4 = 5 bytes, the AES field's 2 + 2 + 1 + 2 = 7. The local and the
// central header get the same two fields.
void writeCommonExtras(ByteWriter& out, const EntryRecord& entry) {
    if (entry.modified && fitsTimestamp(*entry.modified)) {
        out.u16(kExtraTimestamp);
        out.u16(5);
        out.u8(1);  // the modification time only
        out.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*entry.modified)));
    }
    if (entry.aes) {
        out.u16(kExtraAes);
        out.u16(7);
        out.u16(entry.aes->version);
        out.raw("AE");
        out.u8(entry.aes->strength);
        out.u16(entry.aes->method);
    }
}

std::uint64_t clamp32(std::uint64_t v) { return v >= kNoRoom32 ? kNoRoom32 : v; }

// For records that are broken, lacking or unreadable; noSafeFile is for archives whose records can
// be followed but that are not of the one accepted shape.
ArchiverOutcome damaged(const std::string& path, const std::string& why) {
    return {ArchiverExit::DamagedArchive, path + " is damaged: " + why, ""};
}

ArchiverOutcome noSafeFile(const std::string& path, const std::string& why) {
    return {ArchiverExit::NotASafeFile, path + " is no safe file: " + why, ""};
}

// Where the end record starts in the archive's tail, or npos.
std::size_t findEnd(const std::vector<unsigned char>& tail) {
    if (tail.size() < kEndSize) return std::string::npos;
    // Goes backwards from the last place where a whole end record fits. As at is lowered in the
    // condition, the loop also tries place 0: a tail of 22 bytes starts with at = 1 and looks at
    // 0.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        ByteReader r(tail.data() + at, tail.size() - at);
        if (r.u32() != kEndSignature) continue;
        // The record's last two bytes give the length of the archive comment after it. The comment
        // must end exactly where the file does, so signature bytes that happen to stand inside a
        // comment are passed over unless their length fits too.
        ByteReader comment(tail.data() + at + 20, 2);
        if (at + kEndSize + comment.u16() == tail.size()) return at;
    }
    return std::string::npos;
}

// Where the end records place the central directory. readDirectoryPlace fills it step by step, so
// its values count only when that call succeeds.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint64_t endsAt = 0;  // where the records after the directory start
};

// Finds the directory from the end record and, if one of that record's places is full, from the
// Zip64 records before it. It only reports what they claim; parseSafeFile checks that offset and
// size agree with endsAt.
ArchiverOutcome readDirectoryPlace(ArchiveReader& reader, std::uint64_t fileSize,
                                   const std::string& path, Directory& directory) {
    if (fileSize < kEndSize) return damaged(path, "it is no ZIP archive");
    // The end record can lie at most 65535 comment bytes before the end, so the last 22 + 65535 =
    // 65557 bytes are enough, or the whole file if it is shorter.
    std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndSize + kLongestComment));
    std::vector<unsigned char> tail(tailSize);
    std::uint64_t tailOffset = fileSize - tailSize;
    if (!reader.read(tailOffset, tail.data(), tailSize)) return damaged(path, "it cannot be read");
    std::size_t at = findEnd(tail);
    if (at == std::string::npos) return damaged(path, "it is no ZIP archive");
    // Starts after the signature findEnd has already matched.
    ByteReader end(tail.data() + at + 4, kEndSize - 4);
    std::uint16_t disk = end.u16();
    std::uint16_t directoryDisk = end.u16();
    std::uint16_t entriesHere = end.u16();
    directory.entries = end.u16();
    directory.size = end.u32();
    directory.offset = end.u32();
    directory.endsAt = tailOffset + at;
    if (disk != 0 || directoryDisk != 0 || entriesHere != directory.entries) {
        return noSafeFile(path, "it spans several disks");
    }
    // One full place is enough to need the Zip64 records, whose values then replace all three.
    bool zip64 = directory.entries == kNoRoom16 || directory.size == kNoRoom32 ||
                 directory.offset == kNoRoom32;
    if (!zip64) return ArchiverOutcome::success();

    // Keeps the two subtractions below from wrapping round: the locator and the Zip64 end record
    // take 20 + 56 = 76 bytes before the end record.
    if (directory.endsAt < kZip64LocatorSize + kZip64EndSize) {
        return damaged(path, "its Zip64 records are missing");
    }
    unsigned char locatorBytes[kZip64LocatorSize];
    if (!reader.read(directory.endsAt - kZip64LocatorSize, locatorBytes, kZip64LocatorSize)) {
        return damaged(path, "it cannot be read");
    }
    ByteReader locator(locatorBytes, kZip64LocatorSize);
    if (locator.u32() != kZip64LocatorSignature)
        return damaged(path, "its Zip64 records are missing");
    locator.u32();
    std::uint64_t endOffset = locator.u64();
    // The three end records must touch. With the end record at 1000, the locator is at 980 and the
    // Zip64 end record has to be at 924; another offset would leave room for bytes that no record
    // accounts for.
    if (endOffset != directory.endsAt - kZip64LocatorSize - kZip64EndSize) {
        return noSafeFile(path, "it holds data besides its entry");
    }
    unsigned char endBytes[kZip64EndSize];
    if (!reader.read(endOffset, endBytes, kZip64EndSize)) return damaged(path, "it cannot be read");
    ByteReader end64(endBytes, kZip64EndSize);
    // The size field leaves out the signature and itself, 4 + 8 bytes, so it reads 44. A longer
    // record with additional data is refused.
    if (end64.u32() != kZip64EndSignature || end64.u64() != kZip64EndSize - 12) {
        return damaged(path, "its Zip64 end record is wrong");
    }
    end64.u16();
    end64.u16();
    std::uint32_t disk64 = end64.u32();
    std::uint32_t directoryDisk64 = end64.u32();
    std::uint64_t entriesHere64 = end64.u64();
    directory.entries = end64.u64();
    directory.size = end64.u64();
    directory.offset = end64.u64();
    // The directory now has to end where the Zip64 end record starts, not at the ordinary end
    // record. The size check in parseSafeFile depends on this.
    directory.endsAt = endOffset;
    if (disk64 != 0 || directoryDisk64 != 0 || entriesHere64 != directory.entries) {
        return noSafeFile(path, "it spans several disks");
    }
    return ArchiverOutcome::success();
}

// The extra fields both headers may carry.
bool readExtras(const std::string& extra, EntryRecord& entry, bool local) {
    ByteReader r(reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    while (r.left() >= 4) {
        std::uint16_t id = r.u16();
        std::uint16_t size = r.u16();
        if (!r.has(size)) return false;
        std::string body = r.text(size);
        // The field gets a reader of its own, so a body too short for its values cannot run on
        // into the next field.
        ByteReader field(reinterpret_cast<const unsigned char*>(body.data()), body.size());
        if (id == kExtraZip64) {
            // Only the fields whose header places were full, in this order.
            if (entry.plainSize == kNoRoom32 || local) entry.plainSize = field.u64();
            // A central Zip64 field holds only the values whose header places were full. If only
            // storedSize was full, its body is 8 bytes and the first value read is storedSize. A
            // local field is taken to hold both sizes.
            if (entry.storedSize == kNoRoom32 || local) entry.storedSize = field.u64();
            if (!local && entry.localOffset == kNoRoom32) entry.localOffset = field.u64();
            if (!field.ok()) return false;
        } else if (id == kExtraTimestamp && size >= 5) {
            // The seconds are signed: 0xFFFFFFFF becomes -1, the last second before 1970.
            if (field.u8() & 1) entry.modified = static_cast<std::int32_t>(field.u32());
        } else if (id == kExtraAes) {
            AesField aes;
            aes.version = field.u16();
            std::string vendor = field.text(2);
            aes.strength = field.u8();
            aes.method = field.u16();
            if (!field.ok() || vendor != "AE") return false;
            entry.aes = aes;
        }
    }
    return r.left() == 0;
}

// Reads the directory as one record that must fill it to the last byte; bytes left over mean
// another record. Sizes and offset first take their 32-bit values, and readExtras then replaces
// the full ones, so it has to come after them.
ArchiverOutcome readCentralRecord(const std::vector<unsigned char>& bytes, const std::string& path,
                                  EntryRecord& entry) {
    ByteReader r(bytes.data(), bytes.size());
    if (r.u32() != kCentralSignature) return damaged(path, "its directory is wrong");
    std::uint16_t madeBy = r.u16();
    entry.madeBySystem = static_cast<std::uint8_t>(madeBy >> 8);
    r.u16();
    entry.flags = r.u16();
    entry.method = r.u16();
    entry.dosTime = r.u16();
    entry.dosDate = r.u16();
    entry.crc = r.u32();
    entry.storedSize = r.u32();
    entry.plainSize = r.u32();
    std::uint16_t nameSize = r.u16();
    std::uint16_t extraSize = r.u16();
    std::uint16_t commentSize = r.u16();
    r.u16();
    r.u16();
    entry.externalAttributes = r.u32();
    entry.localOffset = r.u32();
    entry.name = r.text(nameSize);
    std::string extra = r.text(extraSize);
    // The entry's comment is not kept, but it must be read for left() to show whether anything
    // follows.
    r.text(commentSize);
    if (!r.ok()) return damaged(path, "its directory is cut short");
    if (r.left() != 0) return noSafeFile(path, "its directory holds more than one entry");
    if (!readExtras(extra, entry, false))
        return damaged(path, "its directory's extra fields are wrong");
    return ArchiverOutcome::success();
}

// Why the entry is no safe file's, or "".
std::string entryProblem(const EntryRecord& entry) {
    if (!isPlainFileName(entry.name)) {
        return "its entry's name is no plain file name, or longer than a file name may be";
    }
    if (!(entry.flags & kFlagEncrypted) || (entry.flags & kFlagStrongEncryption) ||
        entry.method != kMethodAes || !entry.aes) {
        return "its entry is not AES-enciphered";
    }
    if ((entry.aes->version != 1 && entry.aes->version != 2) || entry.aes->strength < 1 ||
        entry.aes->strength > 3) {
        return "its entry's cipher is unknown";
    }
    // On Unix the upper half of the attributes is the file's mode: 0100644 & 0170000 gives
    // 0100000, a regular file. A mode without type bits is accepted, while the DOS directory bit
    // is refused whatever system made the entry.
    std::uint32_t type = (entry.externalAttributes >> 16) & kUnixTypeMask;
    bool unixType = entry.madeBySystem == kSystemUnix && type != 0;
    if ((unixType && type != kUnixRegularFile) || (entry.externalAttributes & kDosDirectory)) {
        return "its entry is no regular file";
    }
    return "";
}

// The fields from the flags to the CRC, alike in the local and the central header.
void writeFlagsToCrc(ByteWriter& out, const EntryRecord& entry) {
    out.u16(entry.flags);
    out.u16(entry.method);
    out.u16(entry.dosTime);
    out.u16(entry.dosDate);
    out.u32(entry.crc);
}

}  // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > kLongestFileName) {
        return false;
    }
    for (char letter : name) {
        // Bytes of UTF-8 letters are 0x80 and above, which a signed char would make negative and
        // so less than 0x20. Without the cast such names would be refused.
        auto c = static_cast<unsigned char>(letter);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// Fixed part, name, extra fields. The length depends on the name, zip64 and which optional fields
// are there, not on the CRC or the sizes, so a header with other sizes takes the same room.
// Without zip64 both sizes must be below 0xFFFFFFFF.
std::string encodeLocalHeader(const EntryRecord& entry, bool zip64) {
    ByteWriter out;
    out.u32(kLocalSignature);
    out.u16(kVersionNeeded);
    writeFlagsToCrc(out, entry);
    out.u32(zip64 ? kNoRoom32 : entry.storedSize);
    out.u32(zip64 ? kNoRoom32 : entry.plainSize);
    ByteWriter extra;
    if (zip64) {
        extra.u16(kExtraZip64);
        extra.u16(16);
        // The plain size comes first here, though the header itself puts the stored size first.
        // The body is 2 * 8 = 16 bytes.
        extra.u64(entry.plainSize);
        extra.u64(entry.storedSize);
    }
    writeCommonExtras(extra, entry);
    std::string extras = extra.take();
    out.u16(entry.name.size());
    out.u16(extras.size());
    out.raw(entry.name);
    out.raw(extras);
    return out.take();
}

// Returns everything that follows the entry's data. centralOffset is where the caller will place
// it; the end records repeat that offset, so a wrong one makes the archive unreadable.
std::string encodeCentralDirectory(const EntryRecord& entry, std::uint64_t centralOffset) {
    ByteWriter extra;
    bool bigPlain = entry.plainSize >= kNoRoom32;
    bool bigStored = entry.storedSize >= kNoRoom32;
    bool bigOffset = entry.localOffset >= kNoRoom32;
    if (bigPlain || bigStored || bigOffset) {
        extra.u16(kExtraZip64);
        // Eight bytes for each value that is too big: with a plain size of 5 GiB, a smaller stored
        // size and offset 0, the body is 8 bytes and holds the plain size alone.
        extra.u16(std::uint64_t{8} *
                  (unsigned{bigPlain} + unsigned{bigStored} + unsigned{bigOffset}));
        if (bigPlain) extra.u64(entry.plainSize);
        if (bigStored) extra.u64(entry.storedSize);
        if (bigOffset) extra.u64(entry.localOffset);
    }
    writeCommonExtras(extra, entry);
    std::string extras = extra.take();

    ByteWriter out;
    out.u32(kCentralSignature);
    out.u16(kVersionMadeBy);
    out.u16(kVersionNeeded);
    writeFlagsToCrc(out, entry);
    out.u32(clamp32(entry.storedSize));
    out.u32(clamp32(entry.plainSize));
    out.u16(entry.name.size());
    out.u16(extras.size());
    out.u16(0);
    out.u16(0);
    out.u16(0);
    out.u32(entry.externalAttributes);
    out.u32(clamp32(entry.localOffset));
    out.raw(entry.name);
    out.raw(extras);
    std::uint64_t directorySize = kCentralFixedSize + entry.name.size() + extras.size();

    bool zip64End = centralOffset >= kNoRoom32;
    if (zip64End) {
        // The Zip64 end record directly follows the directory, and the locator after it needs that
        // place.
        std::uint64_t endOffset = centralOffset + directorySize;
        out.u32(kZip64EndSignature);
        out.u64(kZip64EndSize - 12);
        out.u16(kVersionMadeBy);
        out.u16(45);
        out.u32(0);
        out.u32(0);
        out.u64(1);
        out.u64(1);
        out.u64(directorySize);
        out.u64(centralOffset);
        out.u32(kZip64LocatorSignature);
        out.u32(0);
        out.u64(endOffset);
        out.u32(1);
    }
    out.u32(kEndSignature);
    out.u16(0);
    out.u16(0);
    out.u16(1);
    out.u16(1);
    out.u32(directorySize);
    out.u32(clamp32(centralOffset));
    out.u16(0);
    return out.take();
}

// Packs local time into two 16-bit values. 2024-05-17 13:45:31 gives the time 13 * 2048 + 45 * 32
// + 15 = 28079 and the date 44 * 512 + 5 * 32 + 17 = 22705; seconds are halved, so 31 is read back
// as 30.
void setDosTime(EntryRecord& entry, std::int64_t modified) {
    std::time_t moment = static_cast<std::time_t>(modified);
    std::tm local{};
    if (!::localtime_r(&moment, &local) || local.tm_year < 80) {
        entry.dosTime = 0;
        entry.dosDate = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    // Seven bits hold the years from 1980 to 2107. Later moments become the last one of 2107, as a
    // larger year would overflow into a wrong date.
    if (local.tm_year > 80 + 127)
        local = std::tm{59, 59, 23, 31, 11, 80 + 127, 0, 0, 0, 0, nullptr};
    entry.dosTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                               (local.tm_sec / 2));
    entry.dosDate = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                               ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// Undoes setDosTime, but for an odd second: the date 22705 gives 44 + 80 = 124 for the year, month
// 5 - 1 = 4 and day 17, as std::tm counts years from 1900 and months from 0.
std::int64_t dosTimeToUnix(std::uint16_t time, std::uint16_t date) {
    std::tm local{};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    // Lets mktime work out whether summer time applied, which the DOS fields do not record.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

ArchiverOutcome parseSafeFile(ArchiveReader& reader, std::uint64_t fileSize,
                              const std::string& path, ParsedEntry& parsed) {
    Directory directory;
    ArchiverOutcome outcome = readDirectoryPlace(reader, fileSize, path, directory);
    if (!outcome.ok()) return outcome;
    if (directory.entries != 1) {
        return noSafeFile(path,
                          "it holds " + std::to_string(directory.entries) + " entries, not one");
    }
    // The directory must fill the space up to the end records exactly. Testing offset first keeps
    // the subtraction from wrapping, and no sum of two values from the file is formed.
    if (directory.offset > directory.endsAt ||
        directory.size != directory.endsAt - directory.offset) {
        return damaged(path, "its directory is not where its end record says");
    }
    // One record is 46 bytes and at most 65535 each of name, extra fields and comment, 196651 in
    // all. This also bounds the buffer allocated next.
    if (directory.size < kCentralFixedSize ||
        directory.size > kCentralFixedSize + std::uint64_t{3} * 0xFFFF) {
        return noSafeFile(path, "its directory holds more than one entry");
    }
    std::vector<unsigned char> central(static_cast<std::size_t>(directory.size));
    if (!reader.read(directory.offset, central.data(), central.size())) {
        return damaged(path, "it cannot be read");
    }
    EntryRecord& entry = parsed.entry;
    outcome = readCentralRecord(central, path, entry);
    if (!outcome.ok()) return outcome;
    std::string problem = entryProblem(entry);
    if (!problem.empty()) return noSafeFile(path, problem);
    // Nothing may stand before the entry, where other readers would find another one.
    if (entry.localOffset != 0) return noSafeFile(path, "it holds data besides its entry");

    unsigned char fixed[kLocalHeaderFixedSize];
    if (directory.offset < kLocalHeaderFixedSize ||
        !reader.read(entry.localOffset, fixed, sizeof fixed)) {
        return damaged(path, "its entry's header is missing");
    }
    ByteReader local(fixed, sizeof fixed);
    bool signature = local.u32() == kLocalSignature;
    local.u16();
    std::uint16_t localFlags = local.u16();
    std::uint16_t localMethod = local.u16();
    // Passes over DOS time and date, CRC and both sizes, 2 + 2 + 4 + 4 + 4 bytes; the directory's
    // values are the ones used.
    local.text(16);
    std::uint16_t nameSize = local.u16();
    std::uint16_t extraSize = local.u16();
    if (!signature) return damaged(path, "its entry's header is missing");
    // Summed in 64 bits: a name of 8 bytes and 40 bytes of extra fields put the data at 30 + 8 +
    // 40 = 78.
    std::uint64_t headerEnd = kLocalHeaderFixedSize + std::uint64_t{nameSize} + extraSize;
    if (headerEnd > directory.offset) return damaged(path, "its entry's header is cut short");
    std::vector<unsigned char> variable(nameSize + std::size_t{extraSize});
    if (!reader.read(kLocalHeaderFixedSize, variable.data(), variable.size())) {
        return damaged(path, "it cannot be read");
    }
    ByteReader rest(variable.data(), variable.size());
    if (rest.text(nameSize) != entry.name) {
        return noSafeFile(path, "its two headers name its entry differently");
    }
    // A copy, so that sizes from a local Zip64 field do not replace those of the directory.
    EntryRecord localRecord = entry;
    if (!readExtras(rest.text(extraSize), localRecord, true)) {
        return damaged(path, "its entry's extra fields are wrong");
    }
    // The directory's timestamp goes first; the local header's serves only where the directory has
    // none.
    if (!entry.modified) entry.modified = localRecord.modified;
    if (localMethod != entry.method || (localFlags & kFlagEncrypted) == 0 || !localRecord.aes ||
        localRecord.aes->strength != entry.aes->strength ||
        localRecord.aes->method != entry.aes->method) {
        return noSafeFile(path, "its two headers describe its entry differently");
    }
    parsed.dataOffset = headerEnd;
    if (entry.storedSize > directory.offset - headerEnd) {
        return damaged(path, "its entry runs into its directory");
    }
    // Between data and directory only a data descriptor may stand: CRC and two sizes of 4 bytes
    // make 12, with sizes of 8 bytes 20, and a signature adds 4 to either. The check before this
    // one keeps the subtraction from wrapping.
    std::uint64_t gap = directory.offset - headerEnd - entry.storedSize;
    bool descriptor = (entry.flags & kFlagDataDescriptor) != 0;
    if (gap != 0 && !(descriptor && (gap == 12 || gap == 16 || gap == 20 || gap == 24))) {
        return noSafeFile(path, "it holds data besides its entry");
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik::zip
