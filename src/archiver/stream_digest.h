#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace brennik {

// SHA-256 and byte count of a stream, fed in pieces; a checksum of a buffer.
class StreamDigest {
  public:
    StreamDigest();
    ~StreamDigest();
    StreamDigest(const StreamDigest&) = delete;
    StreamDigest& operator=(const StreamDigest&) = delete;

    void reset();
    void update(const void* data, std::size_t size);
    // The digest so far; the stream may not be fed afterwards.
    std::array<unsigned char, 32> finish();
    std::uint64_t size() const { return size_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint64_t size_ = 0;
};

// The SHA-256 of one buffer.
std::array<unsigned char, 32> digestOf(const unsigned char* data, std::size_t size);

// The CRC-32 of one buffer: every flipped bit, and every burst of up to 32, changes it.
std::uint32_t checksumOf(const unsigned char* data, std::size_t size);

}  // namespace brennik
