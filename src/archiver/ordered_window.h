#pragma once

#include <cstddef>
#include <deque>
#include <future>

#include "archiver/worker_pool.h"

namespace brennik {

// Jobs handed to the workers whose results are taken in the order the jobs were given, with at
// most width of them under way: the one order that every stage after the workers needs.
template <typename T>
class OrderedWindow {
  public:
    OrderedWindow(WorkerPool& pool, std::size_t width, JobPlace place = JobPlace::Behind)
        : pool_(pool), width_(width), place_(place) {}
    // The jobs refer to their caller's state: none outlives the window.
    ~OrderedWindow() {
        for (auto& pending : pending_) pending.wait();
    }
    OrderedWindow(const OrderedWindow&) = delete;
    OrderedWindow& operator=(const OrderedWindow&) = delete;

    template <typename Job>
    void submit(Job job) {
        pending_.push_back(pool_.submit(std::move(job), place_));
    }
    bool full() const { return pending_.size() >= width_; }
    bool empty() const { return pending_.empty(); }
    // The result of the oldest job, once it is done.
    T takeOldest() {
        T result = pending_.front().get();
        pending_.pop_front();
        return result;
    }

  private:
    WorkerPool& pool_;
    std::size_t width_;
    JobPlace place_;
    std::deque<std::future<T>> pending_;
};

}  // namespace brennik
