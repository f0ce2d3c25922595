/*
 * Turns the records of a ZIP archive into bytes and back: local and central headers, their extra
 * fields, the end records and the data descriptor. Encoders append to a string through ByteWriter;
 * decoders take a span through ByteReader and, where they get it by reference, move it past the
 * record only on success, so records that follow each other can be read in turn. A failed decode
 * may leave the record's members half filled. The two free encode functions build whole headers
 * from one EntryRecord, and the DOS time functions convert between Unix seconds and the packed
 * local time.
 */
#include "archiver/zip_records.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace brennik::zip {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraNtfsTimes = 0x000a;
// A tag inside the NTFS field, not a field id; that it equals kExtraZip64 means nothing.
constexpr std::uint16_t kNtfsTimesTag = 0x0001;
// Windows file times count 100 ns from 1601; so many seconds lie before 1970.
constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::int64_t kFileTimeSecondsBefore1970 = 11'644'473'600;
constexpr std::uint16_t kExtraTimestamp = 0x5455;
constexpr std::uint16_t kExtraAes = 0x9901;
constexpr std::uint16_t kExtraPieces = 0x6B62;  // ours: "bk"
constexpr std::uint16_t kVersionNeeded = 51;    // AES; it covers Zip64 (45)
constexpr std::uint16_t kVersionNeededZip64 = 45;
constexpr std::uint16_t kVersionMadeBy = (kSystemUnix << 8) | 63;
// The size field counts neither itself (8 bytes) nor the signature (4), hence the 12. What
// encodeTo() writes after it is 2 + 2 + 4 + 4 + 4 * 8 = 44 bytes.
constexpr std::uint64_t kZip64EndRecordSize = Zip64EndRecord::kSize - 12;  // after its size field

// Appends little-endian fields to a string it only refers to, which must outlive it.
class ByteWriter {
  public:
    explicit ByteWriter(std::string& out) : out_(out) {}
    void u8(std::uint64_t v) { out_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(std::uint64_t v) { put(v, 2); }
    void u32(std::uint64_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void raw(const std::string& text) { out_ += text; }

  private:
    // Lowest byte first, whatever the machine's own order: 0x1234 as two bytes gives 34 12. Bits
    // above the field's size are dropped without a sign, so callers clamp or check larger values
    // first.
    void put(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) u8(v >> (8 * i));
    }
    std::string& out_;
};

// Little-endian fields of a span; a read past its end leaves ok() false.
class ByteReader {
  public:
    explicit ByteReader(std::span<const unsigned char> bytes)
        : data_(bytes.data()), size_(bytes.size()) {}
    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::string text(std::size_t size) {
        if (!has(size)) {
            ok_ = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(data_ + pos_), size);
        pos_ += size;
        return out;
    }
    // Compares with what is left rather than adding to pos_, so a huge size cannot wrap round;
    // pos_ never passes size_, so the subtraction cannot either. After one failed read this stays
    // false, and later reads give 0 or an empty string. Decoders can therefore read a whole record
    // and ask ok() once at the end.
    bool has(std::size_t size) const { return ok_ && size <= size_ - pos_; }
    bool ok() const { return ok_; }
    // Nothing is left after a failure, which ends the loops that run on left().
    std::size_t left() const { return ok_ ? size_ - pos_ : 0; }
    // What follows what was read.
    std::span<const unsigned char> rest() const { return {data_ + pos_, size_ - pos_}; }

  private:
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

// A view, not a copy: text must outlive the span and any ByteReader made from it.
std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

constexpr std::uint32_t kDescriptorSignature = 0x08074b50;

// The modification time in an NTFS times field (4 bytes kept free, then tagged attributes: tag
// 1 holds the modification, access and creation times), in whole seconds since 1970.
std::optional<std::int64_t> ntfsModificationOf(ByteReader& field) {
    // A field shorter than these 4 bytes makes the reader fail, so left() is 0 and the loop below
    // is not entered.
    field.u32();
    while (field.left() >= 4) {
        std::uint16_t tag = field.u16();
        std::uint16_t size = field.u16();
        if (!field.has(size)) return std::nullopt;
        if (tag == kNtfsTimesTag && size >= 8) {
            std::uint64_t ticks = field.u64();
            // For example, 116,444,736,000,000,000 ticks are 11,644,473,600 seconds, which gives
            // 0, the start of 1970. Parts of a second are cut off.
            return static_cast<std::int64_t>(ticks / kFileTimeTicksPerSecond) -
                   kFileTimeSecondsBefore1970;
        }
        // Steps over an attribute that is not wanted, or a times attribute too short to hold the
        // first time, to stand at the next tag.
        field.text(size);
    }
    return std::nullopt;
}

// The timestamp field has 32 signed bits: 2,147,483,647 (January 2038) still fits, one second more
// does not.
bool fitsTimestamp(std::int64_t modified) {
    return modified >= std::numeric_limits<std::int32_t>::min() &&
           modified <= std::numeric_limits<std::int32_t>::max();
}

// The value kNoRoom32 itself also counts as not fitting, because in the header it means that the
// true value stands in the Zip64 field. encodeCentralDirectory() uses the same >= to choose what
// goes there; the two tests must agree.
std::uint32_t clamp32(std::uint64_t v) {
    return v >= kNoRoom32 ? kNoRoom32 : static_cast<std::uint32_t>(v);
}

// The fields from the flags to the CRC, alike in the local and the central header.
template <typename Header>
void writeFlagsToCrc(ByteWriter& out, const Header& header) {
    out.u16(header.flags);
    out.u16(header.method);
    out.u16(header.dosTime);
    out.u16(header.dosDate);
    out.u32(header.crc);
}

// Must read in the order in which writeFlagsToCrc() writes: 12 bytes in both headers.
template <typename Header>
void readFlagsToCrc(ByteReader& in, Header& header) {
    header.flags = in.u16();
    header.method = in.u16();
    header.dosTime = in.u16();
    header.dosDate = in.u16();
    header.crc = in.u32();
}

ExtraFields extrasOf(const EntryRecord& entry, std::vector<std::uint64_t> zip64) {
    // Taken before the vector is moved from, after which its emptiness would say nothing. The
    // piece hint is left unset here; only the central directory adds it.
    bool hasZip64 = !zip64.empty();
    return {hasZip64, std::move(zip64), entry.modified, entry.aes, std::nullopt};
}

template <typename Header>
void copyFlagsToCrc(const EntryRecord& entry, Header& header) {
    header.flags = entry.flags;
    header.method = entry.method;
    header.dosTime = entry.dosTime;
    header.dosDate = entry.dosDate;
    header.crc = entry.crc;
}

}  // namespace

// Each field is an id, the size of its body and the body. The sizes are written by hand, so a
// change to a body must change its size too. A time that does not fit is left out rather than cut.
void ExtraFields::encodeTo(std::string& out) const {
    ByteWriter w(out);
    if (hasZip64) {
        w.u16(kExtraZip64);
        w.u16(8 * zip64.size());
        for (std::uint64_t value : zip64) w.u64(value);
    }
    if (modified && fitsTimestamp(*modified)) {
        w.u16(kExtraTimestamp);
        // One byte of flags and four of time.
        w.u16(5);
        w.u8(1);  // the modification time only
        // Through the signed type, so that a time before 1970 keeps its bits: -1 is written as FF
        // FF FF FF, and decodeFrom() casts it back to -1.
        w.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*modified)));
    }
    if (aes) {
        w.u16(kExtraAes);
        // Version 2, vendor 2, strength 1 and method 2 bytes.
        w.u16(7);
        w.u16(aes->version);
        w.raw("AE");
        w.u8(aes->strength);
        w.u16(aes->method);
    }
    // A hint with too many pieces is left out whole, not shortened. With three pieces the body is
    // 4 + 4 * 3 = 16 bytes.
    if (pieces && pieces->storedSizes.size() <= kMostHintedPieces) {
        w.u16(kExtraPieces);
        w.u16(4 + 4 * pieces->storedSizes.size());
        w.u32(pieces->plainSize);
        for (std::uint32_t size : pieces->storedSizes) w.u32(size);
    }
}

// Unknown ids are skipped, and so are timestamp and piece fields of an unfit size; a field that
// runs past the end, a malformed AES field or one to three stray bytes at the end make the whole
// fail. Empty input is valid and sets nothing. Where an AES, Zip64 or piece field comes twice, the
// later one counts.
bool ExtraFields::decodeFrom(const std::string& bytes) {
    ByteReader r(bytesOf(bytes));
    std::optional<std::int64_t> ntfsModified;
    while (r.left() >= 4) {
        std::uint16_t id = r.u16();
        std::uint16_t size = r.u16();
        if (!r.has(size)) return false;
        std::string body = r.text(size);
        // Each body gets a reader of its own, so a field that claims more than its size cannot
        // read into the next one, and r already stands at the next id however much of this body is
        // used.
        ByteReader field(bytesOf(body));
        if (id == kExtraZip64) {
            hasZip64 = true;
            // Values are kept in the order found. Which size or offset each one is depends on
            // which places in the fixed header are full, and that is not known here.
            zip64.clear();
            while (field.left() >= 8) zip64.push_back(field.u64());
        } else if (id == kExtraTimestamp && size >= 5) {
            if (field.u8() & 1) modified = static_cast<std::int32_t>(field.u32());
        } else if (id == kExtraNtfsTimes) {
            ntfsModified = ntfsModificationOf(field);
        } else if (id == kExtraAes) {
            AesField found;
            found.version = field.u16();
            std::string vendor = field.text(2);
            found.strength = field.u8();
            found.method = field.u16();
            if (!field.ok() || vendor != "AE") return false;
            aes = found;
        } else if (id == kExtraPieces && size >= 4 && size % 4 == 0) {
            PieceHint hint;
            hint.plainSize = field.u32();
            while (field.left() >= 4) hint.storedSizes.push_back(field.u32());
            pieces = std::move(hint);
        }
    }
    // 7-Zip writes the exact time only there; the Unix field, where both stand, is ours.
    if (!modified) modified = ntfsModified;
    return r.left() == 0;
}

// name and extra must be complete before this, as their lengths come ahead of them; extra holds
// fields already encoded by ExtraFields.
void LocalHeader::encodeTo(std::string& out) const {
    ByteWriter w(out);
    w.u32(kLocalSignature);
    w.u16(kVersionNeeded);
    writeFlagsToCrc(w, *this);
    w.u32(storedSize);
    w.u32(plainSize);
    w.u16(name.size());
    w.u16(extra.size());
    w.raw(name);
    w.raw(extra);
}

// The first of two steps: these fixed 30 bytes tell, in nameSize and extraSize, how many bytes
// decodeNameAndExtraFrom() needs next. A caller can thus read the file in two exact portions.
bool LocalHeader::decodeFixedFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    if (r.u32() != kLocalSignature) return false;
    r.u16();
    readFlagsToCrc(r, *this);
    storedSize = r.u32();
    plainSize = r.u32();
    nameSize = r.u16();
    extraSize = r.u16();
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

// Uses the lengths that decodeFixedFrom() set, so it must come second.
bool LocalHeader::decodeNameAndExtraFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    name = r.text(nameSize);
    extra = r.text(extraSize);
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

void CentralHeader::encodeTo(std::string& out) const {
    ByteWriter w(out);
    w.u32(kCentralSignature);
    w.u16(madeBy);
    w.u16(kVersionNeeded);
    writeFlagsToCrc(w, *this);
    w.u32(storedSize);
    w.u32(plainSize);
    w.u16(name.size());
    w.u16(extra.size());
    w.u16(comment.size());
    w.u16(diskStart);
    w.u16(0);  // internal attributes
    w.u32(externalAttributes);
    w.u32(localOffset);
    w.raw(name);
    w.raw(extra);
    w.raw(comment);
}

bool CentralHeader::decodeFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    if (r.u32() != kCentralSignature) return false;
    madeBy = r.u16();
    r.u16();
    readFlagsToCrc(r, *this);
    storedSize = r.u32();
    plainSize = r.u32();
    // The three lengths come well before the texts they measure, with other fields between, so
    // they are held until the fixed part is read.
    std::uint16_t nameSize = r.u16();
    std::uint16_t extraSize = r.u16();
    std::uint16_t commentSize = r.u16();
    diskStart = r.u16();
    r.u16();
    externalAttributes = r.u32();
    localOffset = r.u32();
    name = r.text(nameSize);
    extra = r.text(extraSize);
    comment = r.text(commentSize);
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

void EndRecord::encodeTo(std::string& out) const {
    ByteWriter w(out);
    w.u32(kEndSignature);
    w.u16(disk);
    w.u16(directoryDisk);
    w.u16(entriesHere);
    w.u16(entries);
    w.u32(directorySize);
    w.u32(directoryOffset);
    w.u16(commentSize);
}

// Stops after the comment's length: on success input starts at the comment itself, which the
// caller has to match against commentSize.
bool EndRecord::decodeFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    if (r.u32() != kEndSignature) return false;
    disk = r.u16();
    directoryDisk = r.u16();
    entriesHere = r.u16();
    entries = r.u16();
    directorySize = r.u32();
    directoryOffset = r.u32();
    commentSize = r.u16();
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

void Zip64EndRecord::encodeTo(std::string& out) const {
    ByteWriter w(out);
    w.u32(kZip64EndSignature);
    w.u64(kZip64EndRecordSize);
    w.u16(kVersionMadeBy);
    w.u16(kVersionNeededZip64);
    w.u32(disk);
    w.u32(directoryDisk);
    w.u64(entriesHere);
    w.u64(entries);
    w.u64(directorySize);
    w.u64(directoryOffset);
}

bool Zip64EndRecord::decodeFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    // Only a record of exactly the length written here is taken. The size is read only if the
    // signature matched.
    if (r.u32() != kZip64EndSignature || r.u64() != kZip64EndRecordSize) return false;
    r.u16();
    r.u16();
    disk = r.u32();
    directoryDisk = r.u32();
    entriesHere = r.u64();
    entries = r.u64();
    directorySize = r.u64();
    directoryOffset = r.u64();
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

void Zip64Locator::encodeTo(std::string& out) const {
    ByteWriter w(out);
    w.u32(kZip64LocatorSignature);
    w.u32(0);  // the disk of the Zip64 end record
    w.u64(endOffset);
    w.u32(1);  // disks in all
}

bool Zip64Locator::decodeFrom(std::span<const unsigned char>& input) {
    ByteReader r(input);
    if (r.u32() != kZip64LocatorSignature) return false;
    r.u32();
    endOffset = r.u64();
    r.u32();
    if (!r.ok()) return false;
    input = r.rest();
    return true;
}

// The form is told from the length alone, so input must be exactly the descriptor: 12 bytes are a
// CRC and two 32-bit sizes, 20 a CRC and two 64-bit ones, and 16 and 24 are the same with a
// signature in front. Any other length is refused.
bool DataDescriptor::decodeFrom(std::span<const unsigned char> input) {
    ByteReader r(input);
    std::size_t size = input.size();
    bool signed_ = size == 16 || size == 24;
    if (!signed_ && size != 12 && size != 20) return false;
    if (signed_ && r.u32() != kDescriptorSignature) return false;
    crc = r.u32();
    bool wide = size >= 20;
    storedSize = wide ? r.u64() : r.u32();
    plainSize = wide ? r.u64() : r.u32();
    return r.ok() && r.left() == 0;
}

// Without zip64 the sizes are simply cut to 32 bits, so the caller must ask for it when either may
// not fit. With it, both go to the extra field even when small, so the header's length does not
// depend on the sizes.
std::string encodeLocalHeader(const EntryRecord& entry, bool zip64) {
    LocalHeader header;
    copyFlagsToCrc(entry, header);
    header.storedSize = zip64 ? kNoRoom32 : static_cast<std::uint32_t>(entry.storedSize);
    header.plainSize = zip64 ? kNoRoom32 : static_cast<std::uint32_t>(entry.plainSize);
    header.name = entry.name;
    std::vector<std::uint64_t> sizes;
    if (zip64) sizes = {entry.plainSize, entry.storedSize};
    extrasOf(entry, sizes).encodeTo(header.extra);
    std::string out;
    header.encodeTo(out);
    return out;
}

// centralOffset is where the caller will put the returned bytes in the archive; the end records
// point back to it.
std::string encodeCentralDirectory(const EntryRecord& entry, std::uint64_t centralOffset) {
    CentralHeader header;
    header.madeBy = kVersionMadeBy;
    copyFlagsToCrc(entry, header);
    header.storedSize = clamp32(entry.storedSize);
    header.plainSize = clamp32(entry.plainSize);
    header.externalAttributes = entry.externalAttributes;
    header.localOffset = clamp32(entry.localOffset);
    header.name = entry.name;
    // Only the values whose places are full, in this order.
    std::vector<std::uint64_t> big;
    for (std::uint64_t value : {entry.plainSize, entry.storedSize, entry.localOffset}) {
        // If only the plain size is too large, the field holds that one value; a reader matches
        // values to the full places by this order.
        if (value >= kNoRoom32) big.push_back(value);
    }
    ExtraFields extras = extrasOf(entry, big);
    extras.pieces = entry.pieces;
    extras.encodeTo(header.extra);
    std::string out;
    header.encodeTo(out);
    // Taken now, while out holds the directory alone; the end records are appended to the same
    // string.
    const std::uint64_t directorySize = out.size();

    if (centralOffset >= kNoRoom32) {
        Zip64EndRecord{0, 0, 1, 1, directorySize, centralOffset}.encodeTo(out);
        // The Zip64 end record stands right behind the directory: with the directory at
        // 5,000,000,000 and 100 bytes long, the locator names 5,000,000,100.
        Zip64Locator{centralOffset + directorySize}.encodeTo(out);
    }
    EndRecord end;
    end.entriesHere = 1;
    end.entries = 1;
    end.directorySize = clamp32(directorySize);
    end.directoryOffset = clamp32(centralOffset);
    end.encodeTo(out);
    return out;
}

// Doubles, triples and so on the written piece size until the hint needs at most kMostHintedPieces
// entries. Both divisions round up: one written piece more than kMostHintedPieces already makes
// together 2. An empty file counts as one piece.
std::uint64_t hintedPieceSize(std::uint64_t plainSize) {
    std::uint64_t pieces = std::max<std::uint64_t>(1, (plainSize + kWrittenPieceSize - 1) /
                                                          kWrittenPieceSize);
    std::uint64_t together = (pieces + kMostHintedPieces - 1) / kMostHintedPieces;
    return kWrittenPieceSize * together;
}

void setDosTime(EntryRecord& entry, std::int64_t modified) {
    std::time_t moment = static_cast<std::time_t>(modified);
    std::tm local{};
    // tm_year counts from 1900, so 80 is 1980, the first year the format can name.
    if (!::localtime_r(&moment, &local) || local.tm_year < 80) {
        entry.dosTime = 0;
        entry.dosDate = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    if (local.tm_year > 80 + 127)
        local = std::tm{59, 59, 23, 31, 11, 80 + 127, 0, 0, 0, 0, nullptr};
    // Seconds are kept in steps of two, to fit five bits: 13:45:31 becomes 13 * 2048 + 45 * 32 +
    // 15 = 28079, which reads back as 13:45:30.
    entry.dosTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                               (local.tm_sec / 2));
    // Seven bits hold the year since 1980, up to 2107, which is why later moments are set to the
    // end of that year above. 2024-03-09 gives 44 * 512 + 3 * 32 + 9 = 22633.
    entry.dosDate = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                               ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// Fields out of range are not refused, as mktime carries them over: a date of 0, month 0 and day 0
// of 1980, becomes 30 November 1979.
std::int64_t dosTimeToUnix(std::uint16_t time, std::uint16_t date) {
    std::tm local{};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    // Lets mktime find out whether summer time held at that moment; a 0 would shift summer times
    // by the zone's summer offset.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace brennik::zip
