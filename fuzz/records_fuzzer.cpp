// The record parser and the safe-file rules on arbitrary bytes.
#include <cstdint>
#include <string>

#include "archiver/crafted_safe_file.h"
#include "archiver/safe_file_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    testing::MemoryArchive archive(std::string(reinterpret_cast<const char*>(data), size));
    zip::ParsedEntry parsed;
    if (zip::parseSafeFile(archive, archive.size(), "report.ZIP", parsed).ok()) {
        checkExtractable(parsed.entry, "report.ZIP");
        // What parses must lie within the archive.
        if (parsed.dataOffset + parsed.entry.storedSize > archive.size()) __builtin_trap();
    }
    return 0;
}
