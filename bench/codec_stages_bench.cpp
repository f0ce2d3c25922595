// Where pkzip25's time goes: each stage of the codec on one core, over 1 MiB pieces of the
// benchmark's kinds of data, in MB/s. The add runs deflate and the digests on all cores but
// one, and ciphers, authenticates and writes on one; the extract reads, authenticates and
// deciphers on one thread and inflates on another.
//
//   build/dev/bench/codec_stages_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "archiver/deflate_engine.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"

namespace brennik {
namespace {

constexpr std::size_t kPiece = 1 << 20;

// Words of a 5,000-word vocabulary, 12 to a line, as the whole-program benchmark makes them.
const std::vector<unsigned char>& textPiece() {
    static const std::vector<unsigned char> piece = [] {
        std::mt19937 random(7);
        std::vector<std::string> words;
        for (int i = 0; i < 5000; ++i) {
            std::string word;
            for (int n = 2 + static_cast<int>(random() % 9); n > 0; --n) {
                word += static_cast<char>('a' + random() % 26);
            }
            words.push_back(word);
        }
        std::vector<unsigned char> bytes;
        while (bytes.size() < kPiece) {
            for (int w = 0; w < 12; ++w) {
                const std::string& word = words[random() % words.size()];
                bytes.insert(bytes.end(), word.begin(), word.end());
                bytes.push_back(w == 11 ? '\n' : ' ');
            }
        }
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

void BM_Deflate(benchmark::State& state) {
    PieceDeflater deflater;
    std::vector<unsigned char> out;
    for (auto _ : state) {
        deflater.deflate(textPiece().data(), kPiece, false, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = static_cast<double>(out.size()) / kPiece;
    perPiece(state);
}
BENCHMARK(BM_Deflate);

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

void BM_Sha256Digest(benchmark::State& state) {
    StreamDigest digest;
    for (auto _ : state) digest.update(randomPiece().data(), kPiece);
    perPiece(state);
}
BENCHMARK(BM_Sha256Digest);

}  // namespace
}  // namespace brennik

BENCHMARK_MAIN();
