// Where pkzip25's time goes: each stage of the codec on one core, over 1 MiB pieces of this
// machine's text and of random bytes, in MB/s. The add reads, digests, deflates and enciphers
// on the workers and authenticates on one thread, in order; the writer takes the checksums.
// The extract reads and authenticates on one thread, in order, and deciphers and inflates on
// the workers. A piece's deflate includes the walk that proves its stream gives it back and
// finds its last block (FindLastBlock alone; a piece that is not the last also has that block
// turned into a flush: Deflate/Text against Deflate/TextLastPiece); one of random bytes costs
// the judging of its spans and the copy into stored blocks (Deflate/Random). KeyDerivation is what
// one guess at a password costs, VerifierBlock what it costs a guesser who takes a shortcut.
//
//   build/dev/bench/codec_stages_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "archiver/deflate_blocks.h"
#include "archiver/deflate_engine.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"

namespace brennik {
namespace {

constexpr std::size_t kPiece = 1 << 20;

// A piece of this machine's own text: the C headers under /usr/include, in name order, as the
// whole-program benchmark takes them.
const std::vector<unsigned char>& textPiece() {
    static const std::vector<unsigned char> piece = [] {
        std::vector<std::filesystem::path> headers;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 "/usr/include", std::filesystem::directory_options::skip_permission_denied,
                 error)) {
            if (entry.is_regular_file(error) && entry.path().extension() == ".h") {
                headers.push_back(entry.path());
            }
        }
        std::sort(headers.begin(), headers.end());
        std::vector<unsigned char> bytes;
        for (const auto& header : headers) {
            std::ifstream in(header, std::ios::binary);
            bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
            if (bytes.size() >= kPiece) break;
        }
        // A machine without headers still gets a piece: its text repeated.
        if (bytes.empty()) bytes.assign(kPiece, 'x');
        while (bytes.size() < kPiece) bytes.insert(bytes.end(), bytes.begin(), bytes.end());
        bytes.resize(kPiece);
        return bytes;
    }();
    return piece;
}

const std::vector<unsigned char>& randomPiece() {
    static const std::vector<unsigned char> piece = [] {
        std::mt19937 random(8);
        std::vector<unsigned char> bytes(kPiece);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        return bytes;
    }();
    return piece;
}

const AesKeys& keys() {
    static AesKeys made;
    static const bool derived = [] {
        std::vector<unsigned char> salt(16, 1);
        return deriveAesKeys("benchwR8&", salt.data(), 3, made);
    }();
    (void)derived;
    return made;
}

void perPiece(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPiece));
}

// One piece deflated, as a piece that others follow or as the stream's last.
void BM_Deflate(benchmark::State& state, const std::vector<unsigned char>& (*piece)(), bool last) {
    PieceDeflater deflater;
    std::vector<unsigned char> out;
    for (auto _ : state) {
        deflater.deflate(piece().data(), kPiece, last, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = static_cast<double>(out.size()) / kPiece;
    perPiece(state);
}
BENCHMARK_CAPTURE(BM_Deflate, Text, textPiece, false);
BENCHMARK_CAPTURE(BM_Deflate, TextLastPiece, textPiece, true);
BENCHMARK_CAPTURE(BM_Deflate, Random, randomPiece, false);

void BM_FindLastBlock(benchmark::State& state) {
    PieceDeflater deflater;
    std::vector<unsigned char> stream;
    deflater.deflate(textPiece().data(), kPiece, true, stream);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            findLastBlock(stream.data(), stream.size(), textPiece().data(), kPiece));
    }
    perPiece(state);
}
BENCHMARK(BM_FindLastBlock);

void BM_Inflate(benchmark::State& state) {
    PieceDeflater deflater;
    std::vector<unsigned char> deflated;
    deflater.deflate(textPiece().data(), kPiece, true, deflated);
    for (auto _ : state) {
        StreamInflater inflater;
        std::size_t produced = 0;
        inflater.feed(deflated.data(), deflated.size(), [&](const unsigned char*, std::size_t n) {
            produced += n;
            return true;
        });
        benchmark::DoNotOptimize(produced);
    }
    perPiece(state);
}
BENCHMARK(BM_Inflate);

void BM_AesCounterMode(benchmark::State& state) {
    AesCounterCipher cipher(keys());
    std::vector<unsigned char> data = randomPiece();
    std::uint64_t offset = 0;
    for (auto _ : state) {
        cipher.apply(data.data(), data.size(), offset);
        offset += kPiece;
    }
    perPiece(state);
}
BENCHMARK(BM_AesCounterMode);

void BM_HmacSha1(benchmark::State& state) {
    AesAuthenticator authenticator(keys());
    for (auto _ : state) authenticator.update(randomPiece().data(), kPiece);
    perPiece(state);
}
BENCHMARK(BM_HmacSha1);

void BM_PieceDigest(benchmark::State& state) {
    StreamDigest digest;
    for (auto _ : state) digest.update(randomPiece().data(), kPiece);
    perPiece(state);
}
BENCHMARK(BM_PieceDigest);

void BM_Checksum(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(checksumOf(randomPiece().data(), kPiece));
    perPiece(state);
}
BENCHMARK(BM_Checksum);

// What a guess at a password costs whoever holds a safe file: the keys of one password and salt
// (PBKDF2-HMAC-SHA1, 1,000 iterations, as the format fixes), in guesses per second on one core.
void BM_KeyDerivation(benchmark::State& state) {
    const std::vector<unsigned char> salt(aesSaltSize(3), 0x5a);
    std::string guess = "aaaaaaaawR8&";
    for (auto _ : state) {
        AesKeys keys;
        benchmark::DoNotOptimize(deriveAesKeys(guess, salt.data(), 3, keys));
        ++guess[0];
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_KeyDerivation);

// A guesser who checks only the archive's 2-byte password verifier needs one block of the
// derivation's output, not all four: PBKDF2-HMAC-SHA1 of 20 bytes, with the same iterations.
void BM_VerifierBlock(benchmark::State& state) {
    const std::vector<unsigned char> salt(aesSaltSize(3), 0x5a);
    std::string guess = "aaaaaaaawR8&";
    unsigned char block[20];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PKCS5_PBKDF2_HMAC_SHA1(guess.data(), static_cast<int>(guess.size()), salt.data(),
                                   static_cast<int>(salt.size()), 1000, sizeof block, block));
        ++guess[0];
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_VerifierBlock);

}  // namespace
}  // namespace brennik

BENCHMARK_MAIN();
