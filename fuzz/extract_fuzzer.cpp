// A whole extract of arbitrary bytes, in memory.
#include <cstdint>
#include <string_view>

#include "archiver/safe_file_codec.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    PosixFileSystem host;
    // This path must equal the one given to extract below: openForReading answers any other with
    // FileNotFound, and the input would never be parsed.
    fuzzing::MemoryFileSystem fs(host, "/fuzz/report.ZIP",
                                 std::string_view(reinterpret_cast<const char*>(data), size));
    SafeFileCodec codec(fs, nullptr);
    codec.extract("/fuzz/report.ZIP", "pw", "/fuzz");
    return 0;
}
