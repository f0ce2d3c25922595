#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace brennik {

// The buffers of the pieces under way, at most a fixed number of them: take() waits while all
// are out, so the memory of a run is bounded by the pool's size alone, whatever the loops that
// use it do. A buffer keeps its room when it is given back and handed out again.
class PiecePool {
  public:
    explicit PiecePool(std::size_t limit) : limit_(limit) {}

    // A buffer whose bytes mean nothing yet, of the size it had when given back, so that sizing
    // it for the next piece writes nothing; waits while limit buffers are out.
    std::vector<unsigned char> take() {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [this] { return out_ < limit_; });
        ++out_;
        if (free_.empty()) return {};
        std::vector<unsigned char> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    void give(std::vector<unsigned char> buffer) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(buffer));
            --out_;
        }
        returned_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::vector<unsigned char>> free_;
    std::size_t limit_;
    std::size_t out_ = 0;
};

}  // namespace brennik
