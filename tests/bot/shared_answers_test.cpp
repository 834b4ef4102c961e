// Shared answers (single-flight and a minute of reuse) and the per-user rate limit, on a fake
// clock.
#include "leap_bot/shared_answers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "bot_fakes.hpp"
#include "leap_bot/rate_limit.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

TEST(SharedAnswers, ManyAskersOfOneKeyShareOneComputation) {
  FakeClock clock;
  SharedAnswers<int> answers(clock);
  std::atomic<int> computed{0};
  std::latch release(1);
  constexpr int kAskers = 8;
  std::vector<int> seen(kAskers, 0);
  std::vector<std::thread> askers;
  std::latch asked(kAskers);
  for (int i = 0; i < kAskers; ++i) {
    askers.emplace_back([&, i] {
      asked.count_down();
      seen[static_cast<std::size_t>(i)] = *answers.get("k", [&] {
        ++computed;
        release.wait();  // held until every asker has come
        return 7;
      });
    });
  }
  asked.wait();
  std::this_thread::sleep_for(50ms);  // let the askers reach the shared future
  release.count_down();
  for (auto& thread : askers) thread.join();
  EXPECT_EQ(computed.load(), 1);
  EXPECT_EQ(seen, std::vector<int>(kAskers, 7));
}

TEST(SharedAnswers, ReusesAnAnswerForAMinuteThenAsksAgain) {
  FakeClock clock;
  SharedAnswers<int> answers(clock);
  int computed = 0;
  auto compute = [&] { return ++computed; };
  EXPECT_EQ(*answers.get("k", compute), 1);
  clock.advance(59s);
  EXPECT_EQ(*answers.get("k", compute), 1);
  EXPECT_EQ(*answers.get("other", compute), 2);
  clock.advance(1s);
  EXPECT_EQ(*answers.get("k", compute), 3);
  // Old entries go as new keys come: memory follows the last minute.
  clock.advance(61s);
  answers.get("new", compute);
  EXPECT_EQ(answers.size(), 1u);
}

TEST(SharedAnswers, AFailureReachesTheAskerAndIsNotKept) {
  FakeClock clock;
  SharedAnswers<int> answers(clock);
  EXPECT_THROW(answers.get("k", []() -> int { throw std::runtime_error("down"); }),
               std::runtime_error);
  EXPECT_EQ(*answers.get("k", [] { return 5; }), 5);
}

TEST(UserRateLimit, FiveCommandsAMinutePerUser) {
  FakeClock clock;
  UserRateLimit limit(clock);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(limit.admit("alice")) << i;
    clock.advance(10s);
  }
  // The first command left at 60 s; now is 50 s.
  const auto wait = limit.admit("alice");
  ASSERT_TRUE(wait);
  EXPECT_EQ(*wait, 10s);
  EXPECT_FALSE(limit.admit("bob"));  // others are not held up
  clock.advance(10s);
  EXPECT_FALSE(limit.admit("alice"));
  EXPECT_TRUE(limit.admit("alice"));  // the refused one was not counted, this one is the 6th

  clock.advance(500ms);
  const auto rounded = limit.admit("alice");
  ASSERT_TRUE(rounded);
  EXPECT_EQ(*rounded, 10s);  // 9.5 s rounded up
}

TEST(UserRateLimit, ForgetsUsersIdleForAMinute) {
  FakeClock clock;
  UserRateLimit limit(clock);
  for (int i = 0; i < 1000; ++i) limit.admit("user" + std::to_string(i));
  EXPECT_EQ(limit.users(), 1000u);
  clock.advance(61s);
  limit.admit("late");
  EXPECT_EQ(limit.users(), 1u);
}

}  // namespace
}  // namespace leap_bot
