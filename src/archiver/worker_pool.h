#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace brennik {

// Whether a job waits behind those already queued or goes before them: a later stage's job,
// which the thread handing out work waits on, is not kept behind a window of earlier ones.
enum class JobPlace { Behind, Ahead };

// A fixed set of threads working off jobs in the order they came, those queued ahead first.
class WorkerPool {
  public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    template <typename Job>
    auto submit(Job job, JobPlace place = JobPlace::Behind) -> std::future<decltype(job())> {
        using Result = decltype(job());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            (place == JobPlace::Ahead ? ahead_ : jobs_).emplace_back([task] { (*task)(); });
        }
        ready_.notify_one();
        return result;
    }

    // Threads for jobs: one for each processor this process may use (at most 16); the thread
    // that hands them out and the writer mostly wait, and take their turns beside them.
    static unsigned threadsForThisMachine();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> ahead_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace brennik
