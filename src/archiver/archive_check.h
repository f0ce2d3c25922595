#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archiver/archiver_status.h"
#include "archiver/piece_pool.h"
#include "archiver/safe_file_policy.h"
#include "archiver/winzip_aes.h"
#include "archiver/worker_pool.h"
#include "platform/files/file_system.h"

namespace brennik {

using PieceDigest = std::array<unsigned char, 32>;

// What the check after writing needs of each piece: its size under the cipher, and its plain
// text's size and digest.
struct PieceRecord {
    std::uint64_t storedSize = 0;
    std::size_t plainSize = 0;
    PieceDigest digest{};
    bool last = false;
};

// What was written, as the writer knows it.
struct WrittenEntry {
    const zip::EntryRecord& entry;
    const std::vector<unsigned char>& salt;
    const AesKeys& keys;
    std::uint64_t cipherStart = 0;  // where the enciphered stream starts in the archive
    const std::array<unsigned char, kAesAuthenticationSize>& code;
    const std::vector<PieceRecord>& pieces;
};

// Reads the written archive back as the reader will: parses its records, has the workers
// decipher every piece and compare it with the source's, and compares the stored
// authentication code with the one computed while writing. progress is told the plain bytes
// checked. A mismatch is a failure that names archivePath.
ArchiverOutcome checkWrittenArchive(PendingFile& archive, const std::string& archivePath,
                                    const WrittenEntry& written, WorkerPool& workers,
                                    PiecePool& buffers,
                                    const std::function<void(std::uint64_t)>& progress);

}  // namespace brennik
