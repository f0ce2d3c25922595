// Safe files built byte by byte in memory, with a right password check and authentication
// code, so that what lies under the cipher (hostile deflate data, odd sizes, odd names) reaches
// the reader's inflater and checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archiver/safe_file_policy.h"

namespace brennik::testing {

struct CraftedEntry {
    std::string name = "report.doc";
    std::string stream;  // the bytes under the cipher: a deflate stream, or the plain text
    std::uint16_t method = zip::kMethodDeflated;
    std::uint64_t plainSize = 0;
    std::string password = "pw";
    std::uint8_t strength = 3;
    std::uint16_t version = 2;             // AE-2: no CRC
    std::optional<zip::PieceHint> pieces;  // where an extract may cut the stream
};

// The whole archive; the salt is fixed, so the same entry gives the same bytes.
std::string craftSafeFile(const CraftedEntry& entry);

// A deflate stream of plain, finished.
std::string deflated(const std::string& plain);

// A deflate stream of plain as the add makes it, in pieces of pieceSize plain bytes (the written
// size unless told), and the stored size of each piece: what a hint names.
struct PiecedStream {
    std::string stream;
    std::vector<std::uint32_t> storedSizes;
};
PiecedStream deflatedInPieces(const std::string& plain,
                              std::uint32_t pieceSize = zip::kWrittenPieceSize);

// An archive as a reader of the records sees it, from memory.
class MemoryArchive final : public zip::ArchiveReader {
  public:
    explicit MemoryArchive(std::string bytes) : bytes_(std::move(bytes)) {}
    bool read(std::uint64_t offset, void* buffer, std::size_t size) override;
    std::uint64_t size() const { return bytes_.size(); }

  private:
    std::string bytes_;
};

}  // namespace brennik::testing
