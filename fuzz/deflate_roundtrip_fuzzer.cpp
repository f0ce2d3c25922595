// Pieces deflated on their own and put one after another inflate to the bytes that went in, and
// each piece inflates on its own to its bytes, as the extract on all cores takes it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archiver/deflate_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    FuzzedDataProvider input(data, size);
    std::string plain;
    std::vector<unsigned char> stream;
    PieceDeflater deflater;
    while (true) {
        std::string piece = input.ConsumeRandomLengthString(1 << 16);
        bool last = input.remaining_bytes() == 0;
        std::vector<unsigned char> out;
        if (!deflater.deflate(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(),
                              last, out)) {
            __builtin_trap();
        }
        std::vector<unsigned char> alone;
        if (!inflatePiece(out.data(), out.size(), last, piece.size(), alone) ||
            std::string(alone.begin(), alone.end()) != piece) {
            __builtin_trap();
        }
        stream.insert(stream.end(), out.begin(), out.end());
        plain += piece;
        if (last) break;
    }
    std::string inflated;
    StreamInflater inflater;
    auto step =
        inflater.feed(stream.data(), stream.size(), [&](const unsigned char* bytes, std::size_t n) {
            inflated.append(reinterpret_cast<const char*>(bytes), n);
            return inflated.size() <= plain.size();
        });
    if (step != StreamInflater::Step::Ended || inflated != plain) __builtin_trap();
    return 0;
}
