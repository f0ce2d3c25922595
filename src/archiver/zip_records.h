#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The records of a ZIP archive, each a small type that appends its encoding to a buffer and
// decodes itself from the front of a span of bytes, saying whether it could: a decoder reads
// only what it was given, and on success the span is left with what follows the record. What
// a safe file may hold is decided above them (safe_file_policy).
namespace brennik::zip {

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodAes = 99;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
// Bits 1 and 2 say how hard deflate worked; nothing a reader needs.
constexpr std::uint16_t kFlagsDeflateOptions = 0x0006;
constexpr std::uint8_t kSystemUnix = 3;
constexpr std::uint32_t kUnixRegularFile = 0100000;  // the file-type bits of a regular file
constexpr std::uint32_t kNoRoom32 = 0xFFFFFFFF;      // "the value is in the Zip64 field"
constexpr std::uint16_t kNoRoom16 = 0xFFFF;
// The most pieces a hint can name within an extra field's room.
constexpr std::size_t kMostHintedPieces = 16000;
// The plain bytes of each piece that the add cuts a stream into.
constexpr std::uint32_t kWrittenPieceSize = 1 << 20;

// The plain size of each piece that the hint of an entry of plainSize bytes names: the written
// pieces, neighbours taken together where there are more than a hint can name.
std::uint64_t hintedPieceSize(std::uint64_t plainSize);

// The AES wrapper's extra field.
struct AesField {
    std::uint16_t version = 2;               // AE-1 or AE-2
    std::uint8_t strength = 3;               // 1, 2, 3: AES-128, -192, -256
    std::uint16_t method = kMethodDeflated;  // the method under the cipher
};

// Where the entry's deflate stream may be cut into pieces that inflate on their own: each piece
// but the last holds plainSize plain bytes, and takes its storedSizes' bytes of the stream. Our
// own extra field, which other readers skip; a hint only, checked by the reader.
struct PieceHint {
    std::uint32_t plainSize = 0;
    std::vector<std::uint32_t> storedSizes;
};

// What the archive says about its one entry; sizes are the stored (enciphered) and plain ones.
struct EntryRecord {
    std::string name;
    std::uint16_t flags = kFlagEncrypted | kFlagUtf8;
    std::uint16_t method = kMethodAes;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t storedSize = 0;
    std::uint64_t plainSize = 0;
    std::uint64_t localOffset = 0;
    std::uint8_t madeBySystem = kSystemUnix;
    std::uint32_t externalAttributes = 0;
    std::optional<std::int64_t> modified;  // seconds since 1970 in UTC, from the timestamp field
    std::optional<AesField> aes;
    std::optional<PieceHint> pieces;  // in the central directory only
};

// The extra fields that both headers may carry. The Zip64 field holds, in order, the values
// whose places in its header were full.
struct ExtraFields {
    bool hasZip64 = false;
    std::vector<std::uint64_t> zip64;
    std::optional<std::int64_t> modified;
    std::optional<AesField> aes;
    std::optional<PieceHint> pieces;

    void encodeTo(std::string& out) const;
    // False when the fields do not fill the bytes exactly or one of ours is malformed.
    bool decodeFrom(const std::string& bytes);
};

// The local header before an entry's data.
struct LocalHeader {
    static constexpr std::size_t kFixedSize = 30;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t plainSize = 0;
    std::uint16_t nameSize = 0;   // set by decodeFixedFrom
    std::uint16_t extraSize = 0;  // set by decodeFixedFrom
    std::string name;
    std::string extra;

    void encodeTo(std::string& out) const;
    // The fixed part; false when it is cut short or bears no signature.
    bool decodeFixedFrom(std::span<const unsigned char>& input);
    // The name and the extra fields, the nameSize + extraSize bytes after the fixed part; false
    // when they are cut short.
    bool decodeNameAndExtraFrom(std::span<const unsigned char>& input);
};

// The central directory's record of an entry.
struct CentralHeader {
    static constexpr std::size_t kFixedSize = 46;
    std::uint16_t madeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t plainSize = 0;
    std::uint16_t diskStart = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localOffset = 0;
    std::string name;
    std::string extra;
    std::string comment;

    void encodeTo(std::string& out) const;
    // One record; false when it is cut short or bears no signature.
    bool decodeFrom(std::span<const unsigned char>& input);
};

// The end of the central directory.
struct EndRecord {
    static constexpr std::size_t kSize = 22;
    std::uint16_t disk = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesHere = 0;
    std::uint16_t entries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentSize = 0;

    void encodeTo(std::string& out) const;
    // False when it is cut short or bears no signature.
    bool decodeFrom(std::span<const unsigned char>& input);
};

// The Zip64 end of the central directory.
struct Zip64EndRecord {
    static constexpr std::size_t kSize = 56;
    std::uint32_t disk = 0;
    std::uint32_t directoryDisk = 0;
    std::uint64_t entriesHere = 0;
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;

    void encodeTo(std::string& out) const;
    // False when it is cut short, bears no signature or gives another record size.
    bool decodeFrom(std::span<const unsigned char>& input);
};

// Where the Zip64 end record stands.
struct Zip64Locator {
    static constexpr std::size_t kSize = 20;
    std::uint64_t endOffset = 0;

    void encodeTo(std::string& out) const;
    // False when it is cut short or bears no signature.
    bool decodeFrom(std::span<const unsigned char>& input);
};

// What may follow an entry's data when its flags say its sizes come after it: its CRC and both
// sizes, with or without a signature before them, 4 or 8 bytes each.
struct DataDescriptor {
    std::uint32_t crc = 0;
    std::uint64_t storedSize = 0;
    std::uint64_t plainSize = 0;

    // From exactly the bytes given (12, 16, 20 or 24 of them); false for any other form.
    bool decodeFrom(std::span<const unsigned char> input);
};

// The local header of entry; with zip64, room for sizes of 4 GiB and more.
std::string encodeLocalHeader(const EntryRecord& entry, bool zip64);
// The central directory of the one entry at centralOffset, and the end records after it
// (Zip64 ones where needed).
std::string encodeCentralDirectory(const EntryRecord& entry, std::uint64_t centralOffset);

// DOS date and time of a moment in the local time zone, as readers without the timestamp field
// show it; moments before 1980 become its first second.
void setDosTime(EntryRecord& entry, std::int64_t modified);
// The moment a DOS date and time name in the local time zone.
std::int64_t dosTimeToUnix(std::uint16_t time, std::uint16_t date);

}  // namespace brennik::zip
