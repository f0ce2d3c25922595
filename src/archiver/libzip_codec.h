#pragma once

#include "archiver/archive_codec.h"

namespace brennik {

// ZIP archives with WinZip AES-256 entries, written and read with libzip. The reading side
// deciphers the stored (deflated) data itself and inflates it with zlib, so that the entry's
// authentication code is always read to its end and checked, the inflate stream must end exactly
// with the data, and a CRC of 0 (which AE-2 entries may hold) is not taken for a wrong one.
class LibzipCodec final : public ArchiveCodec {
  public:
    ArchiverOutcome pack(const std::string& sourcePath, const std::string& entryName,
                         const std::string& archivePath, const std::string& password) override;
    ArchiverOutcome extract(const std::string& archivePath, const std::string& password,
                            const std::string& folder) override;
};

}  // namespace brennik
