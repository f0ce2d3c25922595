#pragma once

#include <mutex>
#include <vector>

namespace brennik {

// Buffers for pieces, handed out again once given back: the number in use stays bounded by
// the pieces in flight, and memory is not scattered over each thread's heap.
class PieceBuffers {
  public:
    // An empty buffer, with the room of one that was given back where there is one.
    std::vector<unsigned char> take() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) return {};
        std::vector<unsigned char> buffer = std::move(free_.back());
        free_.pop_back();
        buffer.clear();
        return buffer;
    }

    void give(std::vector<unsigned char> buffer) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
    }

  private:
    std::mutex mutex_;
    std::vector<std::vector<unsigned char>> free_;
};

}  // namespace brennik
