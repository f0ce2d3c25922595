#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace brennik {

// The buffers of the pieces under way, within a fixed room: take() waits while buffers of the
// full size fill it, so the memory of a run is bounded by the pool's room alone, whatever the
// loops that use it do. A buffer keeps its room when it is given back and handed out again. A
// piece whose bytes shrank can hold them in a buffer of their own size (keepOnly), and the rest
// of its room goes to the next piece.
class PiecePool {
  public:
    // Room for limit buffers of bufferSize bytes.
    explicit PiecePool(std::size_t limit, std::size_t bufferSize = 1)
        : unit_(std::max<std::size_t>(1, bufferSize)), room_(limit * unit_) {}

    // A buffer whose bytes mean nothing yet, of the size it had when given back, so that sizing
    // it for the next piece writes nothing; waits while the room holds no buffer more.
    std::vector<unsigned char> take() {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [this] { return held_ + unit_ <= room_; });
        held_ += unit_;
        if (free_.empty()) return {};
        std::vector<unsigned char> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    // Whether take() would hand a buffer out now.
    bool hasRoom() {
        std::lock_guard lock(mutex_);
        return held_ + unit_ <= room_;
    }

    // Gives a buffer back; kept says it is one that keepOnly made.
    void give(std::vector<unsigned char> buffer, bool kept = false) {
        {
            std::lock_guard lock(mutex_);
            if (kept) {
                held_ -= buffer.capacity();
            } else {
                held_ -= unit_;
                keepFree(std::move(buffer));
            }
        }
        returned_.notify_one();
    }

    // The first size bytes of a buffer taken, in a buffer of their own, given back as kept; the
    // taken one goes back to the pool.
    std::vector<unsigned char> keepOnly(std::vector<unsigned char> buffer, std::size_t size) {
        std::vector<unsigned char> kept;
        kept.reserve(size);
        kept.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        {
            std::lock_guard lock(mutex_);
            held_ = held_ - unit_ + kept.capacity();
            keepFree(std::move(buffer));
        }
        returned_.notify_one();
        return kept;
    }

  private:
    // Keeps a free buffer where the room has space for it beside those handed out, and lets it
    // go else: what is kept and what is out together stay within the room.
    void keepFree(std::vector<unsigned char> buffer) {
        if (held_ + (free_.size() + 1) * unit_ <= room_) free_.push_back(std::move(buffer));
    }

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::vector<unsigned char>> free_;
    const std::size_t unit_;
    const std::size_t room_;
    std::size_t held_ = 0;
};

}  // namespace brennik
