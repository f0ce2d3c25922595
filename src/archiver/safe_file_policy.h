#pragma once

#include <string>

#include "archiver/archiver_status.h"
#include "archiver/zip_layout.h"

namespace brennik {

// What an extract asks of a safe file beyond its records, before it writes a byte. The headers
// are not authenticated, so the name is bound to the archive's own: a lock names "report.ZIP"
// after the file it holds, so that archive must hold "report" or "report.<ext>" (letter case
// exact), and an edited name can never write another file. The method under the cipher must
// be one this archiver unpacks.
ArchiverOutcome checkExtractable(const zip::EntryRecord& entry, const std::string& archivePath);

// The archive's name without its folder and its last extension: "report" of "C:/d/report.ZIP".
std::string archiveStem(const std::string& archivePath);

}  // namespace brennik
