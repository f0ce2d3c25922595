#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

// What the add's check knows a piece's bytes by: their CRC-64 and their count. It tells the
// bytes the add made from those that the disk or the add's own later work changed, and is kept
// in the process: the archive's authentication code, not this, is what no one else can forge.
struct PieceDigest {
    std::uint64_t checksum = 0;
    std::uint64_t size = 0;
    bool operator==(const PieceDigest&) const = default;
};

// A piece's digest, fed in parts.
class StreamDigest {
  public:
    void update(const void* data, std::size_t size);
    PieceDigest digest() const { return digest_; }
    std::uint64_t size() const { return digest_.size; }

  private:
    PieceDigest digest_;
};

// The digest of one buffer.
PieceDigest digestOf(const unsigned char* data, std::size_t size);

// The CRC-32 of one buffer, or of it after the bytes whose CRC-32 is before: every flipped bit,
// and every burst of up to 32, changes it.
std::uint32_t checksumOf(const unsigned char* data, std::size_t size, std::uint32_t before = 0);

}  // namespace brennik
