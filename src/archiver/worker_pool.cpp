#include "archiver/worker_pool.h"

#include <algorithm>

#include "platform/basics/process_identity.h"

namespace brennik {

namespace {

// More threads than this gain nothing: the one thread that authenticates, and the disk, are
// the limit.
constexpr unsigned kMostThreads = 16;

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
}

unsigned WorkerPool::threadsForThisMachine() {
    // The processors this process may use, not all the machine has: under taskset -c 0,1 two.
    // A worker fewer would leave one of four cores idle while the others deflate.
    return std::clamp(usableProcessors(), 1u, kMostThreads);
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty() || !ahead_.empty(); });
            auto& queue = ahead_.empty() ? jobs_ : ahead_;
            if (queue.empty()) return;
            job = std::move(queue.front());
            queue.pop_front();
        }
        job();
    }
}

}  // namespace brennik
