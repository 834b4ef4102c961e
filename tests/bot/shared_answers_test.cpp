// Shared answers (single-flight, a minute of reuse, a few seconds for outages, a byte budget)
// and the per-user rate limit, on a fake clock.
#include "leap_bot/shared_answers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <thread>
#include <vector>

#include "bot_fakes.hpp"
#include "leap_bot/answer_keeping.hpp"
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

TEST(SharedAnswers, PastTheByteBudgetTheOldestFinishedGoFirstAndWorkInFlightStays) {
  FakeClock clock;
  constexpr std::size_t kValueBytes = 1000;
  // Room for three finished answers of one-letter keys.
  const std::size_t entry = kValueBytes + 1 + ENTRY_OVERHEAD_BYTES;
  Keeping<std::string> keeping;
  keeping.byte_budget = 3 * entry;
  keeping.bytes_of = [](const std::string& value) { return value.size(); };
  SharedAnswers<std::string> answers(clock, keeping);
  auto value = [&](char c) { return [c] { return std::string(kValueBytes, c); }; };
  auto kept = [&](const std::string& key) { return answers.find(key).has_value(); };

  // "w" waits for a worker that is not there yet: in flight all along.
  std::function<void()> held;
  const auto in_flight = answers.start("w", value('w'), [&](std::function<void()> job) {
    held = std::move(job);
    return true;
  });
  for (const char* key : {"a", "b", "c"}) {
    answers.get(key, value(key[0]));
    clock.advance(1s);
  }
  EXPECT_EQ(answers.bytes(), 3 * entry);
  EXPECT_TRUE(kept("a"));

  answers.get("d", value('d'));
  EXPECT_FALSE(kept("a"));
  for (const char* key : {"b", "c", "d", "w"}) EXPECT_TRUE(kept(key)) << key;
  EXPECT_EQ(answers.bytes(), 3 * entry);

  // A reuse does not make an answer younger: "b" is still the oldest.
  int recomputed = 0;
  answers.get("b", [&] {
    ++recomputed;
    return std::string();
  });
  EXPECT_EQ(recomputed, 0);

  // The work in flight finishes and pushes out the oldest finished, not itself.
  held();
  EXPECT_EQ(*in_flight.get(), std::string(kValueBytes, 'w'));
  EXPECT_FALSE(kept("b"));
  for (const char* key : {"c", "d", "w"}) EXPECT_TRUE(kept(key)) << key;

  // An answer bigger than the whole budget reaches its asker and pushes out everything.
  EXPECT_EQ(answers.get("huge", [] { return std::string(10 * kValueBytes, 'h'); })->size(),
            10 * kValueBytes);
  EXPECT_EQ(answers.size(), 0u);
  EXPECT_EQ(answers.bytes(), 0u);
}

TEST(SharedAnswers, ChartAnswersAreWeighedWithTheirPng) {
  FakeClock clock;
  SharedAnswers<Answer> answers(clock, answer_keeping());
  constexpr std::size_t kPng = 300 * 1024;
  constexpr int kCharts = 200;  // 60 MB of charts, far past the budget
  for (int i = 0; i < kCharts; ++i) {
    answers.get("chart" + std::to_string(i), [] {
      return Answer{{"report", Attachment{"NVDA-leap-profit-chart.png", "image/png",
                                          std::vector<std::uint8_t>(kPng, 0x89)}}};
    });
    clock.advance(10ms);
  }
  EXPECT_LE(answers.bytes(), ANSWER_CACHE_BYTES);
  EXPECT_GE(answers.bytes(), ANSWER_CACHE_BYTES - 2 * kPng);  // full, not emptied
  EXPECT_LE(answers.size(), ANSWER_CACHE_BYTES / kPng);
  EXPECT_FALSE(answers.find("chart0"));
  EXPECT_TRUE(answers.find("chart" + std::to_string(kCharts - 1)));
}

TEST(SharedAnswers, AnOutageIsReusedForSecondsAndAnAnswerForAMinute) {
  FakeClock clock;
  SharedAnswers<Answer> answers(clock, answer_keeping());
  // The texts as the bot sends them: the library's outage line after its cross mark.
  const Answer outage{
      {"\u274C Options data unavailable right now. Try again in a few minutes."
       "\n\n\U0001F4DA Educational only. Not a trade recommendation.",
       {}}};
  const Answer listing{{"\U0001F4C5 LEAP EXPIRATIONS \u2014 $NVDA | Stock $140.25", {}}};
  const Answer not_found{{"\u274C Ticker not found. Check the symbol and try again.", {}}};
  std::map<std::string, int> computed;
  auto ask = [&](const std::string& key, const Answer& answer) {
    answers.get(key, [&] {
      ++computed[key];
      return answer;
    });
  };
  ask("outage", outage);
  ask("listing", listing);
  ask("not found", not_found);
  clock.advance(4s);
  ask("outage", outage);
  EXPECT_EQ(computed["outage"], 1);
  clock.advance(1s);  // OUTAGE_REUSE after it was made: the market is asked again
  ask("outage", outage);
  ask("listing", listing);
  ask("not found", not_found);
  EXPECT_EQ(computed,
            (std::map<std::string, int>{{"listing", 1}, {"not found", 1}, {"outage", 2}}));
  clock.advance(55s);  // the first answers are a minute old
  ask("listing", listing);
  ask("not found", not_found);
  EXPECT_EQ(computed["listing"], 2);
  EXPECT_EQ(computed["not found"], 2);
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
