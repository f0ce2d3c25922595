#include "archiver/deflate_engine.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <array>

#include "archiver/deflate_blocks.h"
#include "archiver/incompressible_spans.h"

namespace brennik {

namespace {

// libdeflate's level 6: the ratio of zlib's level 6 (a few per cent smaller than 7-Zip's
// fastest) at less than half its time. A piece is one independent stream of its own; see
// endOnAFlush for how pieces join into one.
constexpr int kLevel = 6;
constexpr std::size_t kLongestStoredBlock = 0xFFFF;
constexpr std::size_t kStoredBlockHeader = 5;  // header byte, length, its complement

// Turns a whole stream into a piece that the next one follows: its last block is no longer the
// last, and an empty stored block after it ends the piece on a byte, with nothing it refers to
// beyond it (what zlib's full flush writes).
void endOnAFlush(std::vector<unsigned char>& stream, const LastBlock& block) {
    stream[block.header / 8] &= static_cast<unsigned char>(~(1u << (block.header % 8)));
    // Three zero bits (not last, stored) after the end, then up to the next byte.
    const std::uint64_t end = block.end;
    std::uint64_t aligned = (end + 3 + 7) / 8;
    stream.resize(aligned, 0);
    if (end % 8 != 0) stream[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
    const unsigned char emptyLength[] = {0x00, 0x00, 0xFF, 0xFF};
    stream.insert(stream.end(), std::begin(emptyLength), std::end(emptyLength));
}

// Appends data as stored blocks, for bytes that do not shrink; the last of them ends the stream
// where final.
void appendStored(const unsigned char* data, std::size_t size, bool final,
                  std::vector<unsigned char>& out) {
    std::size_t done = 0;
    do {
        std::size_t length = std::min(kLongestStoredBlock, size - done);
        bool last = final && done + length == size;
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<unsigned char>(length & 0xFF));
        out.push_back(static_cast<unsigned char>(length >> 8));
        out.push_back(static_cast<unsigned char>(~length & 0xFF));
        out.push_back(static_cast<unsigned char>((~length >> 8) & 0xFF));
        out.insert(out.end(), data + done, data + done + length);
        done += length;
    } while (done < size);
}

std::size_t storedSize(std::size_t size) {
    std::size_t blocks = size == 0 ? 1 : (size + kLongestStoredBlock - 1) / kLongestStoredBlock;
    return size + blocks * kStoredBlockHeader;
}

// Whether the engine stands between two blocks with no bit of the next one read: about to
// start one, or in its header state with nothing kept of it (where it stops when the input ran
// out right at a header).
bool isBetweenBlocks(const inflate_state& stream) {
    bool atAHeader =
        stream.block_state == ISAL_BLOCK_NEW_HDR || stream.block_state == ISAL_BLOCK_HDR;
    return atAHeader && stream.read_in_length == 0 && stream.tmp_in_size == 0;
}

}  // namespace

struct PieceDeflater::State {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
    ~State() { libdeflate_free_compressor(compressor); }

    // Replaces out with the piece deflated, ending on a flush unless final; false where it
    // would not be smaller stored, or its stream does not give it back (which the walk that
    // finds its last block proves).
    bool deflate(const unsigned char* data, std::size_t size, bool final,
                 std::vector<unsigned char>& out) {
        const std::size_t stored = storedSize(size);
        out.resize(stored);
        const std::size_t written =
            libdeflate_deflate_compress(compressor, data, size, out.data(), stored);
        out.resize(written);
        const auto block =
            written > 0 ? findLastBlock(out.data(), written, data, size) : std::nullopt;
        if (!block) return false;
        if (!final) endOnAFlush(out, *block);
        return out.size() < stored;
    }
};

PieceDeflater::PieceDeflater() : state_(std::make_unique<State>()) {}
PieceDeflater::~PieceDeflater() = default;

bool PieceDeflater::deflate(const unsigned char* data, std::size_t size, bool last,
                            std::vector<unsigned char>& out) {
    if (!state_->compressor) return false;
    out.reserve(storedSize(size));
    if (mayShrink(data, size) && state_->deflate(data, size, last, out)) return true;
    out.clear();
    appendStored(data, size, last, out);
    return true;
}

bool inflatePiece(const unsigned char* data, std::size_t size, bool last, std::size_t capacity,
                  std::vector<unsigned char>& out) {
    inflate_state stream{};
    isal_inflate_init(&stream);
    stream.crc_flag = ISAL_DEFLATE;
    // One byte more than the room shows a piece that would give more.
    out.resize(capacity + 1);
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<std::uint32_t>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_inflate(&stream) != ISAL_DECOMP_OK || stream.avail_in != 0) return false;
    out.resize(out.size() - stream.avail_out);
    if (out.size() > capacity) return false;
    if (last) return stream.block_state == ISAL_BLOCK_FINISH && stream.read_in_length < 8;
    return isBetweenBlocks(stream);
}

struct StreamInflater::State {
    inflate_state stream{};
    std::vector<unsigned char> output;
    std::size_t produced = 0;
};

StreamInflater::StreamInflater(std::size_t outputCapacity) : state_(std::make_unique<State>()) {
    state_->output.resize(outputCapacity);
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

bool StreamInflater::endsBetweenBlocks() const { return isBetweenBlocks(state_->stream); }

const unsigned char* StreamInflater::output() const { return state_->output.data(); }
std::size_t StreamInflater::outputSize() const { return state_->produced; }
std::size_t StreamInflater::outputCapacity() const { return state_->output.size(); }
std::size_t StreamInflater::inputLeft() const { return state_->stream.avail_in; }

}  // namespace brennik
