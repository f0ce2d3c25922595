#pragma once

#include <cstdint>
#include <string>

#include "archiver/archiver_status.h"
#include "archiver/zip_records.h"

// What a safe file may be, above its records: one AES-enciphered regular file under a plain
// name, at the start of the archive, with nothing before, between or after its records.
namespace brennik::zip {

// The archive, read from an offset into a buffer; false when it could not fill it.
struct ArchiveReader {
    virtual ~ArchiveReader() = default;
    virtual bool read(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

struct ParsedEntry {
    EntryRecord entry;
    std::uint64_t dataOffset = 0;  // where the entry's stored bytes start
};

// Reads the one entry's records from an archive of fileSize bytes. A refusal says why the
// archive is damaged (DamagedArchive) or no safe file (NotASafeFile).
ArchiverOutcome parseSafeFile(ArchiveReader& reader, std::uint64_t fileSize,
                              const std::string& archivePath, ParsedEntry& parsed);

// Whether a name may be written as a file in a folder: no separator, no "." or "..", no
// control character, not empty, at most 255 bytes.
bool isPlainFileName(const std::string& name);

}  // namespace brennik::zip

namespace brennik {

// The one rule that binds an entry's name to its archive's, which the add and the extract both
// keep, so that what an add writes always extracts: "<stem>.ZIP" holds "<stem>" or a name that
// begins with "<stem>." ("report.ZIP" holds "report", "report.doc" or "report.tar.gz";
// "my.report.ZIP" holds "my.report.doc"), or, as a lock names its archive, the name whose first
// dot is the stem's middle dot ("report·doc.ZIP" holds "report.doc"); letter case exact. The
// headers are not authenticated, so an edited name can never write another file.
bool entryIsNamedAfter(const std::string& entryName, const std::string& archivePath);
// The rule in its words, for a refusal.
inline constexpr const char* kEntryNameRule =
    "<stem>.ZIP holds only <stem>, a name that begins with <stem>., or, as a lock names its "
    "archive, <base>.<rest> where <stem> is <base>\xC2\xB7<rest>";

// What an extract asks of a safe file beyond its records, before it writes a byte: its name
// after the archive's (entryIsNamedAfter), and deflate under the cipher, as every add writes
// it: a stored entry is no safe file, another method one this archiver does not unpack.
ArchiverOutcome checkExtractable(const zip::EntryRecord& entry, const std::string& archivePath);

// The archive's name without its folder and its last extension: "report" of "C:/d/report.ZIP".
std::string archiveStem(const std::string& archivePath);

}  // namespace brennik
