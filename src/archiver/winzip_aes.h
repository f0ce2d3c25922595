#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// WinZip's AES encryption of ZIP entries: keys from the password by PBKDF2-HMAC-SHA1, AES in
// counter mode with a little-endian counter from 1, HMAC-SHA1 over the ciphertext.
namespace brennik {

constexpr std::size_t kAesVerifierSize = 2;
constexpr std::size_t kAesAuthenticationSize = 10;

// Salt sizes and key sizes for the strengths 1, 2 and 3 (AES-128, -192, -256).
std::size_t aesSaltSize(std::uint8_t strength);
std::size_t aesKeySize(std::uint8_t strength);

// The keys one password and salt give; wiped when they go.
struct AesKeys {
    std::uint8_t strength = 3;
    std::array<unsigned char, 32> cipherKey{};
    std::array<unsigned char, 32> authenticationKey{};
    std::array<unsigned char, kAesVerifierSize> verifier{};

    AesKeys() = default;
    AesKeys(const AesKeys&) = delete;
    AesKeys& operator=(const AesKeys&) = delete;
    ~AesKeys();
};

// False when the keys cannot be derived (the library failed).
bool deriveAesKeys(const std::string& password, const unsigned char* salt, std::uint8_t strength,
                   AesKeys& keys);

// A fresh random salt for strength; empty when the system has no randomness to give.
std::vector<unsigned char> freshSalt(std::uint8_t strength);

// Whether two runs of secret-derived bytes (a password check value, an authentication code)
// are alike, in a time that does not depend on where they differ.
bool sameSecretBytes(const unsigned char* a, const unsigned char* b, std::size_t size);

// The counter-mode cipher; stateless over the stream, so pieces may be done in any order and
// on any thread, each with its own instance.
class AesCounterCipher {
  public:
    explicit AesCounterCipher(const AesKeys& keys);
    ~AesCounterCipher();
    AesCounterCipher(const AesCounterCipher&) = delete;
    AesCounterCipher& operator=(const AesCounterCipher&) = delete;

    // Enciphers or deciphers size bytes in place that stand at offset in the entry's stream;
    // false when the library failed, and the bytes must not be used.
    bool apply(unsigned char* data, std::size_t size, std::uint64_t offset);

  private:
    struct State;
    std::unique_ptr<State> state_;
    bool ready_ = false;
};

// HMAC-SHA1 over the ciphertext, of which the first ten bytes are stored.
class AesAuthenticator {
  public:
    explicit AesAuthenticator(const AesKeys& keys);
    ~AesAuthenticator();
    AesAuthenticator(const AesAuthenticator&) = delete;
    AesAuthenticator& operator=(const AesAuthenticator&) = delete;

    void update(const unsigned char* data, std::size_t size);
    // The stored part of the code; nothing when the library failed.
    std::optional<std::array<unsigned char, kAesAuthenticationSize>> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace brennik
