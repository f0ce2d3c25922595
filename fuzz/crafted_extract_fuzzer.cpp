// An extract of a safe file whose password check and authentication code are made right for
// whatever lies under the cipher, so that hostile deflate data, sizes, names, methods and piece
// hints reach the inflaters and the checks after them. What comes out whole must be what went
// in. The input is read from the front, so that seeds can be written exactly:
//   choices (1 byte: bit 0 another name, bit 1 another method, bit 2 a hint), strength, version,
//   the plain size (4 bytes), [a name: its length and bytes], [a method: 2 bytes],
//   [a hint: the written piece size or another (1 byte; 4 more for another), then the stored
//   size of each piece but the last (4 bytes each, at most 16)], then the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archiver/crafted_safe_file.h"
#include "archiver/safe_file_codec.h"
#include "memory_file_system.h"

namespace {

// Bytes taken from the front of the input; past its end, zeros.
class Taker {
  public:
    explicit Taker(std::string_view input) : input_(input) {}
    std::uint64_t number(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            std::uint64_t byte = at_ < input_.size() ? static_cast<unsigned char>(input_[at_]) : 0;
            v |= byte << (8 * i);
            ++at_;
        }
        return v;
    }
    std::string text(std::size_t size) {
        std::string out(input_.substr(std::min(at_, input_.size()), size));
        at_ += size;
        return out;
    }
    std::string rest() { return std::string(input_.substr(std::min(at_, input_.size()))); }

  private:
    std::string_view input_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brennik;
    Taker input(std::string_view(reinterpret_cast<const char*>(data), size));
    testing::CraftedEntry entry;
    const auto choices = input.number(1);
    entry.strength = static_cast<std::uint8_t>(1 + input.number(1) % 3);
    entry.version = static_cast<std::uint16_t>(1 + input.number(1) % 2);
    entry.plainSize = input.number(4) % ((std::uint64_t{8} << 20) + 1);
    if (choices & 1) entry.name = input.text(input.number(1) * 2);
    if (choices & 2) entry.method = static_cast<std::uint16_t>(input.number(2));
    // A hint of where to cut the stream, made to add up so that the extract follows it as far
    // as each piece checks out.
    std::optional<zip::PieceHint> hint;
    if (choices & 4) {
        hint.emplace();
        hint->plainSize = input.number(1) == 0
                              ? zip::kWrittenPieceSize
                              : static_cast<std::uint32_t>(1 + input.number(4) % (1u << 22));
        std::uint64_t pieces = entry.plainSize == 0
                                   ? 1
                                   : (entry.plainSize + hint->plainSize - 1) / hint->plainSize;
        for (std::uint64_t i = 0; i + 1 < pieces && i < 16; ++i) {
            hint->storedSizes.push_back(static_cast<std::uint32_t>(input.number(4) % (1u << 21)));
        }
    }
    entry.stream = input.rest();
    if (hint) {
        std::uint64_t cut = 0;
        for (std::uint32_t piece : hint->storedSizes) cut += piece;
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
