#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "archiver/archiver_status.h"
#include "archiver/safe_file_policy.h"
#include "archiver/winzip_aes.h"
#include "platform/files/file_system.h"

namespace brennik {

// What the extract of an entry in pieces works from.
struct PiecedEntry {
    zip::ArchiveReader& archive;
    const std::string& archivePath;
    const std::string& targetPath;
    const AesKeys& keys;
    std::uint64_t cipherStart = 0;  // where the enciphered stream starts in the archive
    std::uint64_t cipherSize = 0;
    std::uint64_t plainSize = 0;
    const zip::PieceHint& hint;
    bool checkCrc = false;
    std::uint32_t crc = 0;
};

enum class PiecesEnd {
    Done,
    HintWrong,  // a piece did not inflate as the hint says: nothing is known of the entry yet
    Failed,     // outcome says why
};

struct PiecesResult {
    PiecesEnd end = PiecesEnd::Done;
    ArchiverOutcome outcome;
};

// Whether a hint can be followed at all: its pieces are of 64 KiB or more, none larger than the
// ones the add writes for an entry of plainSize, and they add up to the stream and to the plain
// size.
bool hintFits(const zip::PieceHint& hint, std::uint64_t cipherSize, std::uint64_t plainSize);

// Reads and authenticates the stream in order on this thread, deciphers and inflates its pieces
// on all cores, and writes them in order into target from its start. Done only when every
// piece checked out, the authentication code matched and the size (and a CRC there is) too.
PiecesResult unpackPieces(const PiecedEntry& entry, PendingFile& target,
                          const std::function<void(std::uint64_t done)>& progress);

}  // namespace brennik
