#include "archiver/deflate_engine.h"

#include <isa-l/igzip_lib.h>

namespace brennik {

namespace {

// Level 2 gives 7-Zip's fastest ratio (level 1 falls 6 % behind it on text) at the same speed.
constexpr int kLevel = 2;
constexpr std::size_t kOutputCapacity = std::size_t{256} << 10;

}  // namespace

struct PieceDeflater::State {
    std::vector<unsigned char> levelBuffer = std::vector<unsigned char>(ISAL_DEF_LVL2_DEFAULT);
};

PieceDeflater::PieceDeflater() : state_(std::make_unique<State>()) {}
PieceDeflater::~PieceDeflater() = default;

bool PieceDeflater::deflate(const unsigned char* data, std::size_t size, bool last,
                            std::vector<unsigned char>& out) {
    // Room for stored blocks where the data does not shrink; grown if that is not enough.
    out.resize(size + size / 16 + 1024);
    for (;;) {
        isal_zstream stream;
        isal_deflate_stateless_init(&stream);
        stream.level = kLevel;
        stream.level_buf = state_->levelBuffer.data();
        stream.level_buf_size = static_cast<std::uint32_t>(state_->levelBuffer.size());
        stream.flush = FULL_FLUSH;
        stream.end_of_stream = last ? 1 : 0;
        stream.next_in = const_cast<unsigned char*>(data);
        stream.avail_in = static_cast<std::uint32_t>(size);
        stream.next_out = out.data();
        stream.avail_out = static_cast<std::uint32_t>(out.size());
        int result = isal_deflate_stateless(&stream);
        if (result == COMP_OK) {
            out.resize(out.size() - stream.avail_out);
            return true;
        }
        if (result != STATELESS_OVERFLOW) return false;
        out.resize(out.size() * 2);
    }
}

struct StreamInflater::State {
    inflate_state stream{};
    std::vector<unsigned char> output = std::vector<unsigned char>(kOutputCapacity);
    std::size_t produced = 0;
};

StreamInflater::StreamInflater() : state_(std::make_unique<State>()) {
    isal_inflate_init(&state_->stream);
    state_->stream.crc_flag = ISAL_DEFLATE;
}

StreamInflater::~StreamInflater() = default;

void StreamInflater::begin(const unsigned char* data, std::size_t size) {
    state_->stream.next_in = const_cast<unsigned char*>(data);
    state_->stream.avail_in = static_cast<std::uint32_t>(size);
}

StreamInflater::Step StreamInflater::inflateSome() {
    inflate_state& stream = state_->stream;
    if (stream.block_state == ISAL_BLOCK_FINISH) {
        state_->produced = 0;
        return stream.avail_in == 0 ? Step::Ended : Step::Broken;
    }
    stream.next_out = state_->output.data();
    stream.avail_out = static_cast<std::uint32_t>(state_->output.size());
    int result = isal_inflate(&stream);
    state_->produced = state_->output.size() - stream.avail_out;
    if (result != ISAL_DECOMP_OK) return Step::Broken;
    if (stream.block_state != ISAL_BLOCK_FINISH) return Step::More;
    // The engine reads ahead into its bit buffer: whole bytes left there lie after the end.
    return stream.read_in_length >= 8 ? Step::Broken : Step::Ended;
}

const unsigned char* StreamInflater::output() const { return state_->output.data(); }
std::size_t StreamInflater::outputSize() const { return state_->produced; }
std::size_t StreamInflater::outputCapacity() const { return state_->output.size(); }
std::size_t StreamInflater::inputLeft() const { return state_->stream.avail_in; }

}  // namespace brennik
