// Writes each fuzz target's seeds into <folder>/<target>/: safe files as the codec writes them
// and as the tests craft them, and the streams under their cipher.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "archiver/crafted_safe_file.h"

namespace {

// The folder is made first, since an ofstream creates no missing parents; a seed of the same name
// is overwritten.
void writeSeed(const std::filesystem::path& folder, const std::string& name,
               const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brennik::testing;
    if (argc != 2) {
        std::cerr << "usage: make_seeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string text = "the quarterly figures, twice: the quarterly figures\n";
    std::string repeated;
    for (int i = 0; i < 200; ++i) repeated += text;

    CraftedEntry deflatedEntry;
    deflatedEntry.stream = deflated(repeated);
    deflatedEntry.plainSize = repeated.size();
    CraftedEntry storedEntry;
    storedEntry.method = brennik::zip::kMethodStored;
    storedEntry.stream = text;
    storedEntry.plainSize = text.size();
    // Three pieces of the written size with the hint the add writes, so that the extract takes
    // them on all cores.
    std::string figures;
    // Stops at the first line that reaches 2,621,440 bytes (2.5 MiB), so the text ends on a whole
    // line, slightly above that.
    for (int line = 0; figures.size() < (std::size_t{5} << 19); ++line) {
        figures += "line " + std::to_string(line) + ": the figures rose by " +
                   std::to_string(line * 7 % 1000) + " per mille\n";
    }
    const PiecedStream pieced = deflatedInPieces(figures);
    CraftedEntry piecedEntry;
    piecedEntry.stream = pieced.stream;
    piecedEntry.plainSize = figures.size();
    piecedEntry.pieces =
        brennik::zip::PieceHint{brennik::zip::kWrittenPieceSize, pieced.storedSizes};
    for (const char* target : {"records_fuzzer", "extract_fuzzer"}) {
        writeSeed(folder / target, "deflated", craftSafeFile(deflatedEntry));
        writeSeed(folder / target, "stored", craftSafeFile(storedEntry));
        writeSeed(folder / target, "pieced", craftSafeFile(piecedEntry));
    }
    // The crafted target's choices, read from the front (see the target).
    auto number = [](std::uint64_t v, int bytes) {
        // Lowest byte first, as the target's Taker puts numbers together: number(258, 2) gives the
        // bytes 2, 1.
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The target maps the strength byte 2 to 1 + 2 % 3 = 3 and the version byte 1 to 1 + 1 % 2 =
    // 2. The plain sizes used here lie below its 8 MiB limit, so its modulo leaves them as they
    // are.
    auto head = [&](int choices, std::uint64_t plainSize) {
        return number(static_cast<std::uint64_t>(choices), 1) + number(2, 1) + number(1, 1) +
               number(plainSize, 4);
    };
    const std::string crafted = "crafted_extract_fuzzer";
    writeSeed(folder / crafted, "deflated", head(0, repeated.size()) + deflatedEntry.stream);
    // Choice 2 sets bit 1, so the target reads two method bytes before the stream.
    writeSeed(folder / crafted, "stored", head(2, text.size()) + number(0, 2) + text);
    // Choice 4 sets bit 2, and the zero byte after the head selects the written piece size, so no
    // four-byte size follows.
    std::string hinted = head(4, figures.size()) + number(0, 1);
    // The last piece's size is left out because the target works it out from what remains of the
    // stream; writing it would shift four stray bytes into the stream.
    for (std::size_t i = 0; i + 1 < pieced.storedSizes.size(); ++i) {
        hinted += number(pieced.storedSizes[i], 4);
    }
    writeSeed(folder / crafted, "pieced", hinted + pieced.stream);
    // Plain text without a backslash, which would end a random-length string early, so the target
    // takes all 10,400 bytes as one last piece.
    writeSeed(folder / "deflate_roundtrip_fuzzer", "text", repeated);
    writeSeed(folder / "deflate_blocks_fuzzer", "deflated", deflatedEntry.stream);
    writeSeed(folder / "deflate_blocks_fuzzer", "pieced", pieced.stream);
    return 0;
}
