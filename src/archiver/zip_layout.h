#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archiver/archiver_status.h"

// The records of a ZIP archive that holds one AES-enciphered entry: what the writer puts down
// and what the reader accepts.
namespace brennik::zip {

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodAes = 99;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint8_t kSystemUnix = 3;
constexpr std::uint32_t kUnixRegularFile = 0100000;  // the file-type bits of a regular file
constexpr std::size_t kLocalHeaderFixedSize = 30;

// The AES wrapper's extra field.
struct AesField {
    std::uint16_t version = 2;               // AE-1 or AE-2
    std::uint8_t strength = 3;               // 1, 2, 3: AES-128, -192, -256
    std::uint16_t method = kMethodDeflated;  // the method under the cipher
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
};

// The local header; with zip64, room for sizes of 4 GiB and more.
std::string encodeLocalHeader(const EntryRecord& entry, bool zip64);
// The central directory, the end records after it (Zip64 ones where needed).
std::string encodeCentralDirectory(const EntryRecord& entry, std::uint64_t centralOffset);

// DOS date and time of a moment in the local time zone, as readers without the timestamp field
// show it; moments before 1980 become its first second.
void setDosTime(EntryRecord& entry, std::int64_t modified);
// The moment a DOS date and time name in the local time zone.
std::int64_t dosTimeToUnix(std::uint16_t time, std::uint16_t date);

// Reads the one entry's records from an archive of fileSize bytes through read (which fills
// a buffer from an offset and says whether it could). A refusal says why the archive is
// damaged or no safe file.
struct ArchiveReader {
    virtual ~ArchiveReader() = default;
    virtual bool read(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

struct ParsedEntry {
    EntryRecord entry;
    std::uint64_t dataOffset = 0;  // where the entry's stored bytes start
};

ArchiverOutcome parseSafeFile(ArchiveReader& reader, std::uint64_t fileSize,
                              const std::string& archivePath, ParsedEntry& parsed);

// Whether a name may be written as a file in a folder: no separator, no "." or "..", no
// control character, not empty, at most 255 bytes.
bool isPlainFileName(const std::string& name);

}  // namespace brennik::zip
