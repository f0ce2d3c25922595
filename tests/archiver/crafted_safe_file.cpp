#include "archiver/crafted_safe_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archiver/deflate_engine.h"
#include "archiver/winzip_aes.h"

namespace brennik::testing {

std::string craftSafeFile(const CraftedEntry& crafted) {
    // The salt is fixed, as is the modification time below, so neither makes the archive differ
    // between runs.
    std::vector<unsigned char> salt(aesSaltSize(crafted.strength), 0x5A);
    AesKeys keys;
    if (!deriveAesKeys(crafted.password, salt.data(), crafted.strength, keys)) return "";
    std::string cipher = crafted.stream;
    auto* bytes = reinterpret_cast<unsigned char*>(cipher.data());
    AesCounterCipher counter(keys);
    if (!counter.apply(bytes, cipher.size(), 0)) return "";
    AesAuthenticator authenticator(keys);
    // The authentication code covers the cipher text, so encryption must be finished first.
    authenticator.update(bytes, cipher.size());
    auto code = authenticator.finish();
    if (!code) return "";

    zip::EntryRecord entry;
    entry.name = crafted.name;
    entry.aes = zip::AesField{crafted.version, crafted.strength, crafted.method};
    entry.externalAttributes = (zip::kUnixRegularFile | 0600) << 16;
    entry.modified = 1700000000;
    entry.plainSize = crafted.plainSize;
    // With AES-256 the extras are 16 + 2 + 10 = 28 bytes, so a stream of 100 bytes is stored as
    // 128.
    entry.storedSize = salt.size() + kAesVerifierSize + cipher.size() + kAesAuthenticationSize;
    entry.pieces = crafted.pieces;
    std::string archive = zip::encodeLocalHeader(entry, false);
    archive.append(salt.begin(), salt.end());
    archive.append(keys.verifier.begin(), keys.verifier.end());
    archive += cipher;
    archive.append(code->begin(), code->end());
    archive += zip::encodeCentralDirectory(entry, archive.size());
    return archive;
}

std::string deflated(const std::string& plain) {
    PieceDeflater deflater;
    std::vector<unsigned char> out;
    deflater.deflate(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), true, out);
    return {out.begin(), out.end()};
}

PiecedStream deflatedInPieces(const std::string& plain, std::uint32_t pieceSize) {
    PiecedStream pieced;
    PieceDeflater deflater;
    std::vector<unsigned char> out;
    std::size_t done = 0;
    do {
        std::size_t size = std::min<std::size_t>(pieceSize, plain.size() - done);
        bool last = done + size == plain.size();
        deflater.deflate(reinterpret_cast<const unsigned char*>(plain.data()) + done, size, last,
                         out);
        pieced.stream.append(out.begin(), out.end());
        pieced.storedSizes.push_back(static_cast<std::uint32_t>(out.size()));
        done += size;
    } while (done < plain.size());
    return pieced;
}

bool MemoryArchive::read(std::uint64_t offset, void* buffer, std::size_t size) {
    // Subtracting after the offset test avoids offset + size, which could overflow: with 10 bytes
    // held, offset 8 leaves 2, so a size of 3 is refused.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size == 0) return true;
    std::memcpy(buffer, bytes_.data() + offset, size);
    return true;
}

}  // namespace brennik::testing
