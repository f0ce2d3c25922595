#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archiver/archiver_status.h"
#include "archiver/piece_pool.h"
#include "archiver/safe_file_policy.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"
#include "archiver/worker_pool.h"
#include "platform/files/file_system.h"

namespace brennik {

// What the check after writing needs of each piece: its size and checksum under the cipher,
// and its plain text's size and digest.
struct PieceRecord {
    std::uint64_t storedSize = 0;
    std::size_t plainSize = 0;
    PieceDigest digest{};
    bool last = false;
    std::uint32_t storedChecksum = 0;
};

// What was written, as the writer knows it.
struct WrittenEntry {
    const zip::EntryRecord& entry;
    const std::string& header;  // the local header, at the start
    const std::vector<unsigned char>& salt;
    const AesKeys& keys;
    std::uint64_t cipherStart = 0;  // where the enciphered stream starts in the archive
    const std::array<unsigned char, kAesAuthenticationSize>& code;
    const std::vector<PieceRecord>& pieces;
    const std::string& directory;  // the central directory and the end records, at the end
    std::uint64_t directoryAt = 0;
};

// Reads the written archive back, as the file system holds it: its records parse as the reader
// parses them, and every byte is the one written: the headers, the salt, the check value and the
// authentication code compared as they are, each piece of the stream by its checksum under the
// cipher (which the authentication code was computed over). The workers also decipher every piece,
// which must inflate by the extract's own rule to the source's piece. progress is told the plain
// bytes checked. A mismatch is a failure that names archivePath.
ArchiverOutcome checkWrittenArchive(PendingFile& archive, const std::string& archivePath,
                                    const WrittenEntry& written, WorkerPool& workers,
                                    PiecePool& buffers,
                                    const std::function<void(std::uint64_t)>& progress);

}  // namespace brennik
