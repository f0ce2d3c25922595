#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Deflate: libdeflate packs each piece, ISA-L inflates; the streams are plain deflate that every
// reader inflates.
namespace brennik {

// Deflates one piece of a stream on its own: it ends on a full flush (no reference to earlier
// pieces, byte-aligned), or finishes the stream when last. Pieces so made and put one after
// another are one deflate stream. A piece whose every span of 64 KiB cannot shrink is stored,
// in stored blocks of the same stream; any other is deflated whole (deflate stores the blocks of
// it that do not shrink) where that makes it smaller and the walk that finds where its stream
// ends proves that it gives the piece back.
class PieceDeflater {
  public:
    PieceDeflater();
    ~PieceDeflater();
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    // Replaces out with the deflated piece; false when the engine failed.
    bool deflate(const unsigned char* data, std::size_t size, bool last,
                 std::vector<unsigned char>& out);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Inflates one piece of a stream as cut at a flush, from an empty window, into out: true only when
// it gives at most capacity bytes, consumes exactly its own, and ends between two blocks (or at
// the stream's end, when last) with no bits left over. A piece so inflated gives the bytes that
// the whole stream's inflate gives there, since a reference back before its start fails.
bool inflatePiece(const unsigned char* data, std::size_t size, bool last, std::size_t capacity,
                  std::vector<unsigned char>& out);

// Inflates a deflate stream fed in pieces.
class StreamInflater {
  public:
    enum class Step { More, Ended, Broken };
    static constexpr std::size_t kLargeOutput = std::size_t{256} << 10;

    // What it inflates is handed on in runs of at most outputCapacity bytes.
    explicit StreamInflater(std::size_t outputCapacity = kLargeOutput);
    ~StreamInflater();
    StreamInflater(const StreamInflater&) = delete;
    StreamInflater& operator=(const StreamInflater&) = delete;

    // Inflates the piece, handing each run of plain bytes to sink (a callable taking a pointer
    // and a size and saying whether to go on). Ended once the stream's end was read; Broken
    // when the data is no deflate stream, runs on past its end, or sink said stop.
    template <typename Sink>
    Step feed(const unsigned char* data, std::size_t size, Sink&& sink) {
        begin(data, size);
        for (;;) {
            Step step = inflateSome();
            if (step == Step::Broken) return step;
            if (outputSize() > 0 && !sink(output(), outputSize())) return Step::Broken;
            if (step == Step::Ended) return inputLeft() == 0 ? step : Step::Broken;
            if (inputLeft() == 0 && outputSize() < outputCapacity()) return Step::More;
        }
    }

    // Whether what was fed so far ends between two blocks, with nothing of the next one read:
    // where inflatePiece lets a piece that is not the last end.
    bool endsBetweenBlocks() const;

  private:
    void begin(const unsigned char* data, std::size_t size);
    Step inflateSome();
    const unsigned char* output() const;
    std::size_t outputSize() const;
    std::size_t outputCapacity() const;
    std::size_t inputLeft() const;

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace brennik
