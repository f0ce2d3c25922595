// Writes each fuzz target's seeds into <folder>/<target>/: safe files as the codec writes them
// and as the tests craft them, and the streams under their cipher.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "archiver/crafted_safe_file.h"

namespace {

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
    for (const char* target : {"records_fuzzer", "extract_fuzzer"}) {
        writeSeed(folder / target, "deflated", craftSafeFile(deflatedEntry));
        writeSeed(folder / target, "stored", craftSafeFile(storedEntry));
    }
    // The crafted target reads two choices, a strength, a version, a size and whether a hint
    // follows, before the stream.
    const std::string choices = std::string("\x01\x01\x03\x02\x00", 5);
    writeSeed(folder / "crafted_extract_fuzzer", "deflated", choices + deflatedEntry.stream);
    writeSeed(folder / "crafted_extract_fuzzer", "stored", choices + text);
    writeSeed(folder / "deflate_roundtrip_fuzzer", "text", repeated);
    return 0;
}
