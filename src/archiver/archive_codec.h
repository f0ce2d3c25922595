#pragma once

#include <cstdint>
#include <string>

#include "archiver/archiver_status.h"

// The archive format behind one small interface, so that another writer or reader can take
// its place without touching the command line, the paths or the window.
namespace brennik {

class ArchiveCodec {
  public:
    virtual ~ArchiveCodec() = default;

    // Writes archivePath holding the file sourcePath under entryName, deflated and enciphered
    // with password, with the file's permissions and modification time. The archive appears
    // only complete, flushed and checked by deciphering it back; an earlier archive of that
    // name is replaced.
    virtual ArchiverOutcome pack(const std::string& sourcePath, const std::string& entryName,
                                 const std::string& archivePath, const std::string& password) = 0;

    // Writes each file of archivePath into folder under its bare name, each only after it was
    // deciphered whole and checked; a failure leaves no new or partial file and no changed one.
    virtual ArchiverOutcome extract(const std::string& archivePath, const std::string& password,
                                    const std::string& folder) = 0;
};

}  // namespace brennik
