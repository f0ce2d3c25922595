/*
 * Computes a running CRC-64 with its byte count, and a CRC-32, using ISA-L.
 */
#include "archiver/stream_digest.h"

#include <isa-l/crc.h>
#include <isa-l/crc64.h>

namespace brennik {

void StreamDigest::update(const void* data, std::size_t size) {
    // The checksum so far seeds the next part, so parts fed in order give the whole's checksum.
    digest_.checksum =
        crc64_ecma_refl(digest_.checksum, static_cast<const unsigned char*>(data), size);
    digest_.size += size;
}

PieceDigest digestOf(const unsigned char* data, std::size_t size) {
    StreamDigest digest;
    digest.update(data, size);
    return digest.digest();
}

std::uint32_t checksumOf(const unsigned char* data, std::size_t size, std::uint32_t before) {
    return crc32_gzip_refl(before, data, size);
}

}  // namespace brennik
