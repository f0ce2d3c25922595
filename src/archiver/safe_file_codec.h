#pragma once

#include <cstdint>
#include <functional>

#include "archiver/archive_codec.h"
#include "platform/files/file_system.h"

namespace brennik {

// How far a run has come: bytes done of the total.
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Our own ZIP writer and reader for safe files: one entry, AES-256 (WinZip AE-2, CRC field 0),
// deflated on all cores or stored when the data does not shrink, UTC times in the
// extended-timestamp field, Zip64 where sizes need it. It streams, so memory stays small for
// any size.
class SafeFileCodec : public ArchiveCodec {
  public:
    // Reads and writes every file through fs.
    SafeFileCodec(FileSystem& fs, ProgressSink progress)
        : fs_(fs), progress_(std::move(progress)) {}

    ArchiverOutcome pack(const std::string& sourcePath, const std::string& entryName,
                         const std::string& archivePath, const std::string& password) override;
    ArchiverOutcome extract(const std::string& archivePath, const std::string& password,
                            const std::string& folder) override;

  private:
    FileSystem& fs_;
    ProgressSink progress_;
};

}  // namespace brennik
