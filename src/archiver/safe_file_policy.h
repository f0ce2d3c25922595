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

// What an extract asks of a safe file beyond its records, before it writes a byte. The headers
// are not authenticated, so the name is bound to the archive's own: a lock names "report.ZIP"
// after the file it holds, so that archive must hold "report" or "report.<ext>" (letter case
// exact), and an edited name can never write another file. The method under the cipher must
// be deflate, as every add writes it: a stored entry is no safe file, another method one this
// archiver does not unpack.
ArchiverOutcome checkExtractable(const zip::EntryRecord& entry, const std::string& archivePath);

// The archive's name without its folder and its last extension: "report" of "C:/d/report.ZIP".
std::string archiveStem(const std::string& archivePath);

}  // namespace brennik
