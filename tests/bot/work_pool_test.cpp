// The worker pool's stop: queued work is dropped, not run, so a stop does not wait for a queue.
#include "leap_bot/work_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace leap_bot {
namespace {

using namespace std::chrono_literals;

// One worker held on a latch, and `queued` counting jobs behind it.
struct HeldPool {
  explicit HeldPool(int queued) : pool(1, 10) {
    EXPECT_TRUE(pool.try_submit([this] {
      started.count_down();
      release.wait();
    }));
    started.wait();
    for (int i = 0; i < queued; ++i) EXPECT_TRUE(pool.try_submit([this] { ++ran; }));
  }
  std::latch started{1};
  std::latch release{1};
  std::atomic<int> ran{0};
  WorkPool pool;
};

TEST(WorkPool, StopDropsTheQueuedJobsAndWaitsOnlyForTheRunningOne) {
  HeldPool held(5);
  std::thread stopper([&] { held.pool.stop(); });
  // The held worker cannot take them: only the stop empties the queue.
  while (held.pool.queued() > 0) std::this_thread::sleep_for(1ms);
  held.release.count_down();
  stopper.join();
  EXPECT_EQ(held.ran.load(), 0);
  EXPECT_FALSE(held.pool.try_submit([] {}));
}

TEST(WorkPool, ClosedRefusesNewJobsButRunsTheQueuedOnes) {
  HeldPool held(3);
  held.pool.close();
  EXPECT_FALSE(held.pool.try_submit([&] { held.ran += 100; }));
  EXPECT_FALSE(held.pool.wait_idle(20ms));  // the held job still runs
  held.release.count_down();
  EXPECT_TRUE(held.pool.wait_idle(10s));
  EXPECT_EQ(held.ran.load(), 3);
}

TEST(WorkPool, DropQueuedSaysHowManyWereDropped) {
  HeldPool held(4);
  EXPECT_EQ(held.pool.drop_queued(), 4u);
  EXPECT_EQ(held.pool.queued(), 0u);
  held.release.count_down();
  EXPECT_TRUE(held.pool.wait_idle(10s));
  EXPECT_EQ(held.ran.load(), 0);
  EXPECT_TRUE(held.pool.try_submit([&] { ++held.ran; }));  // still open
  EXPECT_TRUE(held.pool.wait_idle(10s));
  EXPECT_EQ(held.ran.load(), 1);
}

}  // namespace
}  // namespace leap_bot
