#include "archiver/safe_file_policy.h"

#include <optional>
#include <vector>

#include "platform/files/host_path.h"

namespace brennik::zip {

namespace {

// The comment's length is a 16-bit field, so the end record starts within the last kSize + 65535
// bytes.
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kUnixTypeMask = 0170000;  // the file-type bits of a Unix mode
constexpr std::size_t kLongestFileName = 255;     // bytes, as the host's file systems allow
// Name, extra fields and comment each have a 16-bit length, so one header takes at most 3 * 65535
// = 196605 bytes beyond its fixed part. readEntry bounds its buffer by this.
constexpr std::size_t kLongestCentralHeader = CentralHeader::kFixedSize + std::size_t{3} * 0xFFFF;

ArchiverOutcome damaged(const std::string& path, const std::string& why) {
    return {ArchiverExit::DamagedArchive, path + " is damaged: " + why, ""};
}

ArchiverOutcome noSafeFile(const std::string& path, const std::string& why) {
    return {ArchiverExit::NotASafeFile, path + " is no safe file: " + why, ""};
}

// Where the end record starts in the archive's tail, or npos: the last signature whose comment
// ends the archive.
std::size_t findEnd(const std::vector<unsigned char>& tail, EndRecord& end) {
    // The subtraction below would wrap around for a shorter tail.
    if (tail.size() < EndRecord::kSize) return std::string::npos;
    // The decrement stands in the condition so that the unsigned index reaches 0 and still ends
    // the loop: a tail of kSize + 5 bytes is tried at 5, 4, 3, 2, 1 and 0.
    for (std::size_t at = tail.size() - EndRecord::kSize + 1; at-- > 0;) {
        std::span<const unsigned char> rest(tail.data() + at, tail.size() - at);
        // What decoding leaves of rest must be exactly the comment. A signature that happens to
        // stand inside a comment is passed over unless the length after it also reaches the
        // archive's end.
        if (end.decodeFrom(rest) && rest.size() == end.commentSize) return at;
    }
    return std::string::npos;
}

// Filled from the end record, and replaced as a whole by readZip64End where Zip64 is marked. Size
// and offset are the archive's claims until readEntry holds them against endsAt, which comes from
// where the records were found.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint64_t endsAt = 0;  // where the records after the directory start
};

// Whether an end record, classic or Zip64, places the archive on more than its one disk.
template <typename End>
bool spansSeveralDisks(const End& end) {
    return end.disk != 0 || end.directoryDisk != 0 || end.entriesHere != end.entries;
}

// Whether the classic end record's field is saturated: its value stands in the Zip64 end
// record; else both must say the same.
template <typename Field>
bool fitsAlike(Field classic, std::uint64_t zip64, Field saturated) {
    return classic == saturated || classic == zip64;
}

// The Zip64 end record that the locator before the classic end record points at. The classic
// record's fields that fit must say what it says; the others are taken from it, disk numbers
// too (zip.js saturates every field).
ArchiverOutcome readZip64End(ArchiveReader& reader, const std::string& path,
                             const Zip64Locator& locator, const EndRecord& classic,
                             Directory& directory) {
    if (locator.endOffset != directory.endsAt - Zip64Locator::kSize - Zip64EndRecord::kSize) {
        return noSafeFile(path, "it holds data besides its entry");
    }
    unsigned char endBytes[Zip64EndRecord::kSize];
    if (!reader.read(locator.endOffset, endBytes, sizeof endBytes)) {
        return damaged(path, "it cannot be read");
    }
    Zip64EndRecord end;
    std::span<const unsigned char> endSpan(endBytes);
    if (!end.decodeFrom(endSpan)) return damaged(path, "its Zip64 end record is wrong");
    if (spansSeveralDisks(end)) {
        return noSafeFile(path, "it spans several disks");
    }
    bool alike = fitsAlike(classic.disk, end.disk, kNoRoom16) &&
                 fitsAlike(classic.directoryDisk, end.directoryDisk, kNoRoom16) &&
                 fitsAlike(classic.entriesHere, end.entriesHere, kNoRoom16) &&
                 fitsAlike(classic.entries, end.entries, kNoRoom16) &&
                 fitsAlike(classic.directorySize, end.directorySize, kNoRoom32) &&
                 fitsAlike(classic.directoryOffset, end.directoryOffset, kNoRoom32);
    if (!alike) return damaged(path, "its two end records describe its directory differently");
    directory = {end.entries, end.directorySize, end.directoryOffset, locator.endOffset};
    return ArchiverOutcome::success();
}

// The Zip64 locator just before the classic end record, where a writer put one: some write it
// only where a field is saturated, others (libzip, libarchive's zip64 option) always.
std::optional<Zip64Locator> findZip64Locator(ArchiveReader& reader, std::uint64_t endAt) {
    if (endAt < Zip64Locator::kSize + Zip64EndRecord::kSize) return std::nullopt;
    unsigned char locatorBytes[Zip64Locator::kSize];
    if (!reader.read(endAt - Zip64Locator::kSize, locatorBytes, sizeof locatorBytes)) {
        return std::nullopt;
    }
    Zip64Locator locator;
    std::span<const unsigned char> locatorSpan(locatorBytes);
    if (!locator.decodeFrom(locatorSpan)) return std::nullopt;
    return locator;
}

ArchiverOutcome readDirectoryPlace(ArchiveReader& reader, std::uint64_t fileSize,
                                   const std::string& path, Directory& directory) {
    if (fileSize < EndRecord::kSize) return damaged(path, "it is no ZIP archive");
    std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, EndRecord::kSize + kLongestComment));
    std::vector<unsigned char> tail(tailSize);
    std::uint64_t tailOffset = fileSize - tailSize;
    if (!reader.read(tailOffset, tail.data(), tailSize)) return damaged(path, "it cannot be read");
    EndRecord end;
    std::size_t at = findEnd(tail, end);
    if (at == std::string::npos) return damaged(path, "it is no ZIP archive");
    directory = {end.entries, end.directorySize, end.directoryOffset, tailOffset + at};
    if (auto locator = findZip64Locator(reader, directory.endsAt)) {
        return readZip64End(reader, path, *locator, end, directory);
    }
    bool saturated = end.entries == kNoRoom16 || end.directorySize == kNoRoom32 ||
                     end.directoryOffset == kNoRoom32 || end.disk == kNoRoom16 ||
                     end.directoryDisk == kNoRoom16 || end.entriesHere == kNoRoom16;
    if (saturated) return damaged(path, "its Zip64 records are missing");
    if (spansSeveralDisks(end)) {
        return noSafeFile(path, "it spans several disks");
    }
    return ArchiverOutcome::success();
}

// The values that the Zip64 field of the central header holds in place of its full ones.
bool takeZip64Values(const ExtraFields& extras, EntryRecord& entry) {
    // The field holds only the values that had no room, in the order of the loop, so next advances
    // only when one is taken. If just the stored size is full, it takes zip64[0], not zip64[1].
    std::size_t next = 0;
    for (std::uint64_t* value : {&entry.plainSize, &entry.storedSize, &entry.localOffset}) {
        // Without a Zip64 field a full value stays as it is and counts as a plain number.
        if (*value != kNoRoom32 || !extras.hasZip64) continue;
        if (next >= extras.zip64.size()) return false;
        *value = extras.zip64[next++];
    }
    return true;
}

ArchiverOutcome readCentralRecord(const std::vector<unsigned char>& bytes, const std::string& path,
                                  EntryRecord& entry) {
    CentralHeader header;
    std::span<const unsigned char> rest(bytes);
    if (!header.decodeFrom(rest)) return damaged(path, "its directory is wrong or cut short");
    // The bytes are the whole directory, so whatever remains after one header is refused.
    if (!rest.empty()) return noSafeFile(path, "its directory holds more than one entry");
    // The one disk there is; no other start is ours.
    if (header.diskStart != 0) return noSafeFile(path, "it spans several disks");
    entry.name = header.name;
    // The high byte names the system and the low byte a version, which is not kept: 0x031E gives
    // 3.
    entry.madeBySystem = static_cast<std::uint8_t>(header.madeBy >> 8);
    entry.flags = header.flags;
    entry.method = header.method;
    entry.dosTime = header.dosTime;
    entry.dosDate = header.dosDate;
    entry.crc = header.crc;
    entry.storedSize = header.storedSize;
    entry.plainSize = header.plainSize;
    entry.externalAttributes = header.externalAttributes;
    entry.localOffset = header.localOffset;
    ExtraFields extras;
    // The sizes and the offset must already be in the entry, since takeZip64Values looks there for
    // the full ones.
    if (!extras.decodeFrom(header.extra) || !takeZip64Values(extras, entry)) {
        return damaged(path, "its directory's extra fields are wrong");
    }
    entry.modified = extras.modified;
    entry.aes = extras.aes;
    entry.pieces = extras.pieces;
    return ArchiverOutcome::success();
}

// Why the entry is no safe file's, or "".
std::string entryProblem(const EntryRecord& entry) {
    if (!isPlainFileName(entry.name)) {
        return "its entry's name is no plain file name, or longer than a file name may be";
    }
    constexpr std::uint16_t kKnownFlags =
        kFlagEncrypted | kFlagsDeflateOptions | kFlagDataDescriptor | kFlagUtf8;
    // A flag outside the known set could change how the data is to be read, so it is refused and
    // not ignored.
    if (entry.flags & ~kKnownFlags) return "its entry's flags are unknown";
    // Past this test entry.aes is set. The checks below, readLocalHeader and checkExtractable read
    // it without asking again.
    if (!(entry.flags & kFlagEncrypted) || (entry.flags & kFlagStrongEncryption) ||
        entry.method != kMethodAes || !entry.aes) {
        return "its entry is not AES-enciphered";
    }
    if ((entry.aes->version != 1 && entry.aes->version != 2) || entry.aes->strength < 1 ||
        entry.aes->strength > 3) {
        return "its entry's cipher is unknown";
    }
    // The high half of the attributes is a Unix mode: 0x81A40000 gives 0100644, whose type bits
    // 0100000 mean a regular file.
    std::uint32_t type = (entry.externalAttributes >> 16) & kUnixTypeMask;
    // Another system, or a mode without type bits, says nothing of the type and is not refused for
    // it. The DOS directory bit counts whatever the system.
    bool unixType = entry.madeBySystem == kSystemUnix && type != 0;
    if ((unixType && type != kUnixRegularFile) || (entry.externalAttributes & kDosDirectory)) {
        return "its entry is no regular file";
    }
    return "";
}

// The central directory of the one entry, as the end records place it.
ArchiverOutcome readEntry(ArchiveReader& reader, const Directory& directory,
                          const std::string& path, EntryRecord& entry) {
    if (directory.entries != 1) {
        return noSafeFile(path,
                          "it holds " + std::to_string(directory.entries) + " entries, not one");
    }
    // The first comparison keeps the subtraction from wrapping. The second leaves no gap: a
    // directory at 500 before records at 560 must say that its size is 60.
    if (directory.offset > directory.endsAt ||
        directory.size != directory.endsAt - directory.offset) {
        return damaged(path, "its directory is not where its end record says");
    }
    // Bounds the size before a buffer is made for it, since the number comes from the archive.
    if (directory.size < CentralHeader::kFixedSize || directory.size > kLongestCentralHeader) {
        return noSafeFile(path, "its directory holds more than one entry");
    }
    std::vector<unsigned char> central(static_cast<std::size_t>(directory.size));
    if (!reader.read(directory.offset, central.data(), central.size())) {
        return damaged(path, "it cannot be read");
    }
    ArchiverOutcome outcome = readCentralRecord(central, path, entry);
    if (!outcome.ok()) return outcome;
    std::string problem = entryProblem(entry);
    if (!problem.empty()) return noSafeFile(path, problem);
    // Nothing may stand before the entry, where other readers would find another one.
    if (entry.localOffset != 0) return noSafeFile(path, "it holds data besides its entry");
    return ArchiverOutcome::success();
}

// Whether the local header's sizes and CRC are the directory's, field by field: in its own
// fields, or in its Zip64 field where its fields say so; each may be left 0 where a data
// descriptor carries it (libarchive keeps the plain size there, and zeroes the rest).
bool sameSizesAndCrc(const LocalHeader& local, const ExtraFields& extras,
                     const EntryRecord& entry) {
    bool zip64 = local.plainSize == kNoRoom32 && local.storedSize == kNoRoom32;
    if (zip64 != extras.hasZip64) return false;
    std::uint64_t plain = zip64 ? extras.zip64[0] : local.plainSize;
    std::uint64_t stored = zip64 ? extras.zip64[1] : local.storedSize;
    bool streamed = (entry.flags & kFlagDataDescriptor) != 0;
    auto agrees = [streamed](std::uint64_t inLocal, std::uint64_t inDirectory) {
        return inLocal == inDirectory || (streamed && inLocal == 0);
    };
    return agrees(plain, entry.plainSize) && agrees(stored, entry.storedSize) &&
           agrees(local.crc, entry.crc);
}

// The local header, which must describe the entry as the directory does, field by field (all
// but the versions, which say nothing of the entry); where the data starts.
ArchiverOutcome readLocalHeader(ArchiveReader& reader, const Directory& directory,
                                const std::string& path, EntryRecord& entry,
                                std::uint64_t& dataOffset) {
    unsigned char fixed[LocalHeader::kFixedSize];
    LocalHeader local;
    std::span<const unsigned char> fixedSpan(fixed);
    // Read at offset 0, where readEntry has made sure the entry starts. The order matters: fixed
    // has no content until the read has succeeded.
    if (directory.offset < LocalHeader::kFixedSize || !reader.read(0, fixed, sizeof fixed) ||
        !local.decodeFixedFrom(fixedSpan)) {
        return damaged(path, "its entry's header is missing");
    }
    // Summed in 64 bits. A fixed part of 30 bytes, a name of 10 and extra fields of 11 put the
    // data at 51.
    dataOffset = LocalHeader::kFixedSize + std::uint64_t{local.nameSize} + local.extraSize;
    // Also ensures that the name and extra fields read next lie before the directory, and lets
    // checkAfterData subtract dataOffset without wrapping.
    if (dataOffset > directory.offset) return damaged(path, "its entry's header is cut short");
    std::vector<unsigned char> variable(std::size_t{local.nameSize} + local.extraSize);
    std::span<const unsigned char> variableSpan(variable);
    if (!reader.read(LocalHeader::kFixedSize, variable.data(), variable.size()) ||
        !local.decodeNameAndExtraFrom(variableSpan)) {
        return damaged(path, "it cannot be read");
    }
    if (local.name != entry.name) {
        return noSafeFile(path, "its two headers name its entry differently");
    }
    // A local Zip64 field holds both sizes.
    ExtraFields extras;
    if (!extras.decodeFrom(local.extra) || (extras.hasZip64 && extras.zip64.size() < 2)) {
        return damaged(path, "its entry's extra fields are wrong");
    }
    // extras.aes is tested before it is read. Times are compared only where both headers give one,
    // and the piece hint is not compared: the directory's is the one used.
    bool alike = local.flags == entry.flags && local.method == entry.method &&
                 local.dosTime == entry.dosTime && local.dosDate == entry.dosDate &&
                 sameSizesAndCrc(local, extras, entry) && extras.aes &&
                 extras.aes->version == entry.aes->version &&
                 extras.aes->strength == entry.aes->strength &&
                 extras.aes->method == entry.aes->method &&
                 (!entry.modified || !extras.modified || *entry.modified == *extras.modified);
    if (!alike) return noSafeFile(path, "its two headers describe its entry differently");
    // A time that only the local header gives is kept, so that the extracted file can have it.
    if (!entry.modified) entry.modified = extras.modified;
    return ArchiverOutcome::success();
}

// What stands between the entry's data and the directory: nothing, or a data descriptor that
// the flags announce and that says what the directory says.
ArchiverOutcome checkAfterData(ArchiveReader& reader, const Directory& directory,
                               const std::string& path, const ParsedEntry& parsed) {
    const EntryRecord& entry = parsed.entry;
    if (entry.storedSize > directory.offset - parsed.dataOffset) {
        return damaged(path, "its entry runs into its directory");
    }
    // With data at 51, 100 stored bytes and the directory at 175, the gap starts at 151 and is 24
    // bytes long.
    std::uint64_t gapStart = parsed.dataOffset + entry.storedSize;
    std::uint64_t gap = directory.offset - gapStart;
    if (gap == 0) return ArchiverOutcome::success();
    // A signature of 4 bytes, a CRC of 4 and two sizes of 8 each; descriptors without the
    // signature or with 4-byte sizes are shorter.
    constexpr std::uint64_t kLongestDescriptor = 24;
    if (!(entry.flags & kFlagDataDescriptor) || gap > kLongestDescriptor) {
        return noSafeFile(path, "it holds data besides its entry");
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(gap));
    if (!reader.read(gapStart, bytes.data(), bytes.size())) {
        return damaged(path, "it cannot be read");
    }
    DataDescriptor descriptor;
    if (!descriptor.decodeFrom(bytes) || descriptor.crc != entry.crc ||
        descriptor.storedSize != entry.storedSize || descriptor.plainSize != entry.plainSize) {
        return noSafeFile(path, "its entry's data descriptor describes it differently");
    }
    return ArchiverOutcome::success();
}

}  // namespace

// Works on bytes, not characters, so a name in UTF-8 reaches the length limit with fewer than 255
// letters if some take several bytes.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > kLongestFileName) {
        return false;
    }
    for (char letter : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets UTF-8 names through.
        auto c = static_cast<unsigned char>(letter);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

ArchiverOutcome parseSafeFile(ArchiveReader& reader, std::uint64_t fileSize,
                              const std::string& path, ParsedEntry& parsed) {
    // On a refusal parsed may be partly filled, so it is to be used only after success.
    Directory directory;
    ArchiverOutcome outcome = readDirectoryPlace(reader, fileSize, path, directory);
    if (outcome.ok()) outcome = readEntry(reader, directory, path, parsed.entry);
    if (outcome.ok()) {
        outcome = readLocalHeader(reader, directory, path, parsed.entry, parsed.dataOffset);
    }
    if (!outcome.ok()) return outcome;
    return checkAfterData(reader, directory, path, parsed);
}

}  // namespace brennik::zip

namespace brennik {

std::string archiveStem(const std::string& archivePath) {
    std::string name = hostBaseName(archivePath);
    // Cuts at the last dot: "notes.old.ZIP" gives "notes.old", and a name without a dot stays
    // whole.
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool entryIsNamedAfter(const std::string& entryName, const std::string& archivePath) {
    const std::string stem = archiveStem(archivePath);
    if (entryName == stem || entryName.starts_with(stem + ".")) return true;
    auto dot = entryName.find('.');
    return dot != std::string::npos &&
           entryName.substr(0, dot) + "\xC2\xB7" + entryName.substr(dot + 1) == stem;
}

ArchiverOutcome checkExtractable(const zip::EntryRecord& entry, const std::string& archivePath) {
    if (!entryIsNamedAfter(entry.name, archivePath)) {
        return {ArchiverExit::NotASafeFile,
                archivePath + " is no safe file: its entry " + entry.name +
                    " is not named after the archive",
                ""};
    }
    // Every add deflates. A stored entry would be written as it comes out of the cipher, so an
    // edit of its method and sizes could pass a deflated stream off as the file.
    if (entry.aes->method == zip::kMethodStored) {
        return {ArchiverExit::NotASafeFile,
                archivePath +
                    " is no safe file: its entry is stored, not deflated, as no lock "
                    "of ours writes it",
                ""};
    }
    if (entry.aes->method != zip::kMethodDeflated) {
        return {ArchiverExit::UnsupportedMethod,
                archivePath + " was packed by method " + std::to_string(entry.aes->method) +
                    ", which this archiver does not unpack; 7-Zip may",
                ""};
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
