#include "archiver/stream_digest.h"

#include <isa-l/crc.h>
#include <openssl/evp.h>

namespace brennik {

struct StreamDigest::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

StreamDigest::StreamDigest() : state_(std::make_unique<State>()) { reset(); }

StreamDigest::~StreamDigest() = default;

void StreamDigest::reset() {
    EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
    size_ = 0;
}

void StreamDigest::update(const void* data, std::size_t size) {
    EVP_DigestUpdate(state_->context, data, size);
    size_ += size;
}

std::array<unsigned char, 32> StreamDigest::finish() {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest.data(), &length);
    return digest;
}

std::array<unsigned char, 32> digestOf(const unsigned char* data, std::size_t size) {
    StreamDigest digest;
    digest.update(data, size);
    return digest.finish();
}

std::uint32_t checksumOf(const unsigned char* data, std::size_t size) {
    return crc32_gzip_refl(0, data, size);
}

}  // namespace brennik
