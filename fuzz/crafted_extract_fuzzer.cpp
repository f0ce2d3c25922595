// An extract of a safe file whose password check and authentication code are made right for
// whatever lies under the cipher, so that hostile deflate data, sizes, names and methods reach
// the inflater and the checks after it. What comes out whole must be what went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "archiver/crafted_safe_file.h"
#include "archiver/safe_file_codec.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    FuzzedDataProvider input(data, size);
    testing::CraftedEntry entry;
    entry.name = input.ConsumeBool() ? "report.doc" : input.ConsumeRandomLengthString(300);
    entry.method =
        input.ConsumeBool() ? zip::kMethodDeflated : input.ConsumeIntegral<std::uint16_t>();
    entry.strength = input.ConsumeIntegralInRange<std::uint8_t>(1, 3);
    entry.version = input.ConsumeIntegralInRange<std::uint16_t>(1, 2);
    entry.plainSize = input.ConsumeIntegralInRange<std::uint64_t>(0, 1 << 20);
    // A hint of where to cut the stream, made to add up so that the extract follows it as far
    // as each piece checks out.
    std::optional<zip::PieceHint> hint;
    if (input.ConsumeBool()) {
        hint.emplace();
        hint->plainSize = input.ConsumeIntegralInRange<std::uint32_t>(1, 1 << 16);
        std::uint64_t pieces = entry.plainSize == 0
                                   ? 1
                                   : (entry.plainSize + hint->plainSize - 1) / hint->plainSize;
        for (std::uint64_t i = 0; i + 1 < pieces && i < 16; ++i) {
            hint->storedSizes.push_back(input.ConsumeIntegralInRange<std::uint32_t>(0, 1 << 12));
        }
    }
    entry.stream = input.ConsumeRemainingBytesAsString();
    if (hint) {
        std::uint64_t cut = 0;
        for (std::uint32_t size : hint->storedSizes) cut += size;
        hint->storedSizes.push_back(
            static_cast<std::uint32_t>(entry.stream.size() > cut ? entry.stream.size() - cut : 0));
        entry.pieces = hint;
    }
    const std::string archive = testing::craftSafeFile(entry);
    PosixFileSystem host;
    fuzzing::MemoryFileSystem fs(host, "/fuzz/report.ZIP", archive);
    SafeFileCodec codec(fs, nullptr);
    codec.extract("/fuzz/report.ZIP", "pw", "/fuzz");
    return 0;
}
