// The threads of the codec: the worker pool, the queue between stages and the pool of buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "archiver/bounded_queue.h"
#include "archiver/piece_pool.h"
#include "archiver/worker_pool.h"

namespace brennik {
namespace {

TEST(WorkerPoolTest, RunsEveryJobAndHandsBackEachResult) {
    WorkerPool pool(4);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 200; ++i) results.push_back(pool.submit([i] { return i * i; }));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * i);
    unsigned threads = WorkerPool::threadsForThisMachine();
    EXPECT_GE(threads, 1u);
    EXPECT_LE(threads, std::max(1u, std::thread::hardware_concurrency()));
}

// A job queued ahead goes before those already waiting behind, which keep their order.
TEST(WorkerPoolTest, AJobQueuedAheadGoesBeforeTheWaitingOnes) {
    WorkerPool pool(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<int> order;
    auto note = [&](int job) {
        std::lock_guard lock(mutex);
        order.push_back(job);
    };
    std::vector<std::future<void>> done;
    done.push_back(pool.submit([&] { released.wait(); }));
    done.push_back(pool.submit([&] { note(1); }));
    done.push_back(pool.submit([&] { note(2); }));
    done.push_back(pool.submit([&] { note(3); }, JobPlace::Ahead));
    done.push_back(pool.submit([&] { note(4); }, JobPlace::Ahead));
    release.set_value();
    for (auto& job : done) job.get();
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 2}));
}

// A giver waits while the queue is full and goes on as the taker takes; the taker gets every
// item in order, then nothing once the giver has ended.
TEST(BoundedQueueTest, HoldsNoMoreThanItsCapacityAndKeepsTheOrder) {
    BoundedQueue<int> queue(2);
    std::atomic<int> pushed{0};
    std::thread giver([&] {
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(queue.push(i));
            ++pushed;
        }
        queue.end();
    });
    int expected = 0;
    while (auto item = queue.pop()) {
        EXPECT_LE(pushed.load(), expected + 3);
        EXPECT_EQ(*item, expected++);
    }
    giver.join();
    EXPECT_EQ(expected, 50);
}

TEST(BoundedQueueTest, AbandoningLetsAWaitingGiverGo) {
    BoundedQueue<int> queue(1);
    ASSERT_TRUE(queue.push(1));
    std::atomic<bool> refused{false};
    std::thread giver([&] { refused = !queue.push(2); });
    queue.abandon();
    giver.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(queue.push(3));
}

// A piece that keeps only what it shrank to hands the rest of its room on, and what is kept and
// what is free never hold more than the room: a buffer given back where they would is let go.
TEST(PiecePoolTest, RoomKeptSmallGoesToTheNextBufferAndTheRoomHolds) {
    PiecePool pool(3, 100);
    std::vector<std::vector<unsigned char>> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(pool.take());
        taken.back().resize(100);
    }
    EXPECT_FALSE(pool.hasRoom());
    // 230 of the 300 held: no room for a buffer more, so the one kept from is let go.
    auto keptA = pool.keepOnly(std::move(taken[0]), 30);
    EXPECT_EQ(keptA.size(), 30u);
    EXPECT_FALSE(pool.hasRoom());
    auto keptB = pool.keepOnly(std::move(taken[1]), 30);
    ASSERT_TRUE(pool.hasRoom());
    // The buffer the second kept bytes came from, with its room: nothing new is made.
    EXPECT_EQ(pool.take().size(), 100u);
    EXPECT_FALSE(pool.hasRoom());
    pool.give(std::move(keptA), true);
    EXPECT_FALSE(pool.hasRoom());
    pool.give(std::move(keptB), true);
    EXPECT_TRUE(pool.hasRoom());
}

}  // namespace
}  // namespace brennik
