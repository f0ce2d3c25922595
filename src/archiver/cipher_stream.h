#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "archiver/winzip_aes.h"

namespace brennik {

// The entry's stream under the cipher, taken piece by piece in order: each piece is enciphered
// and authenticated.
class CipherStream {
  public:
    explicit CipherStream(const AesKeys& keys) : cipher_(keys), authenticator_(keys) {}

    // Adds size bytes at the stream's end; false when the library failed, and then the bytes
    // must not be used.
    bool add(unsigned char* data, std::size_t size) {
        if (!cipher_.apply(data, size, size_)) return false;
        authenticator_.update(data, size);
        size_ += size;
        return true;
    }
    std::uint64_t size() const { return size_; }
    // The authentication code of the whole stream; nothing when the library failed.
    std::optional<std::array<unsigned char, kAesAuthenticationSize>> finish() {
        return authenticator_.finish();
    }

  private:
    AesCounterCipher cipher_;
    AesAuthenticator authenticator_;
    std::uint64_t size_ = 0;
};

}  // namespace brennik
