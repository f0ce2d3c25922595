/*
 * Derives the keys of an encrypted entry from its password and salt, enciphers or deciphers its
 * bytes and computes their authentication code, all with OpenSSL. deriveAesKeys() fills an
 * AesKeys, from which AesCounterCipher takes the cipher key and AesAuthenticator the other one.
 * The cipher can start at any offset, while the authenticator must get the ciphertext in stream
 * order. Both keep a library failure and report it later, from apply() and finish(), since their
 * constructors return nothing.
 */
#include "archiver/winzip_aes.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstring>

#include "archiver/little_endian.h"

namespace brennik {

namespace {

constexpr int kKeyIterations = 1000;  // as the format requires
constexpr std::size_t kBlock = 16;
// 4 KiB of key stream at a time, so that it and its counters stay in the first-level cache.
constexpr std::size_t kBatchBlocks = 256;

// ECB serves here only to encipher counter blocks; OpenSSL's own counter mode counts big-endian,
// which this format does not.
const EVP_CIPHER* cipherFor(std::uint8_t strength) {
    switch (strength) {
        case 1:
            return EVP_aes_128_ecb();
        case 2:
            return EVP_aes_192_ecb();
        default:
            return EVP_aes_256_ecb();
    }
}

// data ^= key.
void xorInto(unsigned char* data, const unsigned char* key, std::size_t size) {
    std::size_t i = 0;
    // A whole block at a time, which the compiler makes one vector operation.
    for (; i + kBlock <= size; i += kBlock) {
        // Copying through locals lets data and key stand at any alignment.
        unsigned char a[kBlock];
        unsigned char b[kBlock];
        std::memcpy(a, data + i, kBlock);
        std::memcpy(b, key + i, kBlock);
        for (std::size_t j = 0; j < kBlock; ++j) a[j] ^= b[j];
        std::memcpy(data + i, a, kBlock);
    }
    for (; i < size; ++i) data[i] ^= key[i];
}

}  // namespace

bool sameSecretBytes(const unsigned char* a, const unsigned char* b, std::size_t size) {
    return CRYPTO_memcmp(a, b, size) == 0;
}

// Strengths 1, 2 and 3 give salts of 8, 12 and 16 bytes, and below, keys of 16, 24 and 32.
std::size_t aesSaltSize(std::uint8_t strength) { return 4 + 4 * std::size_t{strength}; }
std::size_t aesKeySize(std::uint8_t strength) { return 8 + 8 * std::size_t{strength}; }

AesKeys::~AesKeys() {
    // A plain memset just before the memory goes could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(cipherKey.data(), cipherKey.size());
    OPENSSL_cleanse(authenticationKey.data(), authenticationKey.size());
    OPENSSL_cleanse(verifier.data(), verifier.size());
}

bool deriveAesKeys(const std::string& password, const unsigned char* salt, std::uint8_t strength,
                   AesKeys& keys) {
    std::size_t keySize = aesKeySize(strength);
    // Room for strength 3, the largest allowed: two 32-byte keys and the 2-byte verifier, 66
    // bytes.
    unsigned char material[std::size_t{2} * 32 + kAesVerifierSize];
    std::size_t materialSize = 2 * keySize + kAesVerifierSize;
    bool derived = PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt,
                                          static_cast<int>(aesSaltSize(strength)), kKeyIterations,
                                          static_cast<int>(materialSize), material) == 1;
    keys.strength = strength;
    // The derived bytes are laid out as cipher key, authentication key, verifier; for strength 1
    // these start at 0, 16 and 32.
    std::memcpy(keys.cipherKey.data(), material, keySize);
    std::memcpy(keys.authenticationKey.data(), material + keySize, keySize);
    std::memcpy(keys.verifier.data(), material + 2 * keySize, kAesVerifierSize);
    OPENSSL_cleanse(material, sizeof material);
    return derived;
}

std::vector<unsigned char> freshSalt(std::uint8_t strength) {
    std::vector<unsigned char> salt(aesSaltSize(strength));
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    return salt;
}

struct AesCounterCipher::State {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Starts as zeros, and apply() writes only the first half of each block, so the upper eight
    // bytes stay zero as the counter needs.
    unsigned char counters[kBatchBlocks * kBlock]{};
    unsigned char stream[kBatchBlocks * kBlock]{};
    ~State() {
        // The context goes with its key schedule; the key stream is wiped because it would uncover
        // the data it was used on.
        EVP_CIPHER_CTX_free(context);
        OPENSSL_cleanse(stream, sizeof stream);
    }
};

AesCounterCipher::AesCounterCipher(const AesKeys& keys) : state_(std::make_unique<State>()) {
    ready_ = state_->context &&
             EVP_EncryptInit_ex(state_->context, cipherFor(keys.strength), nullptr,
                                keys.cipherKey.data(), nullptr) == 1 &&
             EVP_CIPHER_CTX_set_padding(state_->context, 0) == 1;
}

AesCounterCipher::~AesCounterCipher() = default;

// Uses the instance's own counter and stream buffers, so two threads must not share one. After a
// failure, earlier batches are already changed in data.
bool AesCounterCipher::apply(unsigned char* data, std::size_t size, std::uint64_t offset) {
    if (!ready_) return false;
    // Offset 20 lies in block 1, 4 bytes in, so the first counter is 2 and the first 4 stream
    // bytes are passed over.
    std::uint64_t block = offset / kBlock;
    std::size_t skip = static_cast<std::size_t>(offset % kBlock);
    while (size > 0) {
        // Rounds up to whole blocks, counting the skipped bytes. For 5000 bytes at offset 20, the
        // first round takes 256 blocks and covers 4092 bytes; the second takes 57 blocks for the
        // last 908.
        std::size_t blocks = std::min(kBatchBlocks, (skip + size + kBlock - 1) / kBlock);
        // The counter of block n is n + 1, little-endian in the block's first eight bytes: one
        // store each, since building them byte by byte cost twice the cipher itself.
        unsigned char* counters = state_->counters;
        for (std::size_t i = 0; i < blocks; ++i)
            storeLittleEndian64(counters + i * kBlock, block + i + 1);
        int produced = 0;
        // ECB carries nothing from call to call, so the context needs no new start between batches
        // or offsets.
        if (EVP_EncryptUpdate(state_->context, state_->stream, &produced, state_->counters,
                              static_cast<int>(blocks * kBlock)) != 1 ||
            produced != static_cast<int>(blocks * kBlock)) {
            return false;
        }
        std::size_t piece = std::min(size, blocks * kBlock - skip);
        const unsigned char* key = state_->stream + skip;
        xorInto(data, key, piece);
        data += piece;
        size -= piece;
        block += blocks;
        // Only the first batch can begin inside a block.
        skip = 0;
    }
    return true;
}

struct AesAuthenticator::State {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* context = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    // Once set, this stays set: update() then does nothing and finish() gives no code.
    bool failed = context == nullptr;
    ~State() {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }
};

AesAuthenticator::AesAuthenticator(const AesKeys& keys) : state_(std::make_unique<State>()) {
    char digest[] = "SHA1";
    // Size 0 lets OpenSSL measure the string itself.
    OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_END};
    if (!state_->failed) {
        state_->failed = EVP_MAC_init(state_->context, keys.authenticationKey.data(),
                                      aesKeySize(keys.strength), parameters) != 1;
    }
}

// Defined here, where State is complete, as unique_ptr needs in order to delete it.
AesAuthenticator::~AesAuthenticator() = default;

void AesAuthenticator::update(const unsigned char* data, std::size_t size) {
    if (!state_->failed) state_->failed = EVP_MAC_update(state_->context, data, size) != 1;
}

// Call once, after the last update(): the final step ends the computation, and nothing here starts
// it anew.
std::optional<std::array<unsigned char, kAesAuthenticationSize>> AesAuthenticator::finish() {
    unsigned char full[EVP_MAX_MD_SIZE]{};
    std::size_t length = 0;
    if (state_->failed || EVP_MAC_final(state_->context, full, &length, sizeof full) != 1 ||
        length < kAesAuthenticationSize) {
        return std::nullopt;
    }
    std::array<unsigned char, kAesAuthenticationSize> code{};
    // HMAC-SHA1 gives 20 bytes, of which the first 10 are kept.
    std::memcpy(code.data(), full, code.size());
    return code;
}

}  // namespace brennik
