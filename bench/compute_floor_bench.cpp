// The compute floor of an add and of an extract: what libdeflate's level 6 takes to deflate a
// file in pieces of 1 MiB on one core, and ISA-L to inflate those pieces again, with nothing
// else done (no cipher, no check, no I/O: the file is read into memory first). Divided by the
// cores, these are the times no add or extract of that file can beat.
//
//   build/ci/bench/compute_floor_bench <file>     prints "<deflate seconds> <inflate seconds>"
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compute_floor_bench <file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<unsigned char> plain(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(plain.data()),
                 static_cast<std::streamsize>(plain.size()))) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::vector<std::vector<unsigned char>> pieces;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < plain.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, plain.size() - at);
        std::vector<unsigned char> out(libdeflate_deflate_compress_bound(compressor, size));
        out.resize(libdeflate_deflate_compress(compressor, plain.data() + at, size, out.data(),
                                               out.size()));
        pieces.push_back(std::move(out));
    }
    const double deflated = secondsSince(start);
    libdeflate_free_compressor(compressor);

    std::vector<unsigned char> out(kPiece);
    start = std::chrono::steady_clock::now();
    for (auto& piece : pieces) {
        inflate_state stream{};
        isal_inflate_init(&stream);
        stream.next_in = piece.data();
        stream.avail_in = static_cast<std::uint32_t>(piece.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<std::uint32_t>(out.size());
        if (isal_inflate(&stream) != ISAL_DECOMP_OK) {
            std::fprintf(stderr, "a piece did not inflate\n");
            return 1;
        }
    }
    const double inflated = secondsSince(start);
    std::printf("%.3f %.3f\n", deflated, inflated);
    return 0;
}
