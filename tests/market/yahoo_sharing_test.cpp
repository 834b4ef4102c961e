// What the feeds of one YahooFinanceClient share: connections and the session handshake.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <leap/leap.hpp>
#include <string>
#include <thread>
#include <vector>

#include "leap_common/dates.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

// The evaluations below ask for the 150 call at 300 and 400 days, so the chain model has to go on
// producing that strike for both dates.
constexpr const char* kNvda = R"({"symbols": {"NVDA": {"price": 140.25, "closes": [140.25],
    "expirations": [30, 300, 400], "chain_model": {"strikes": [100, 200, 5], "iv": 0.45}}}})";

TEST(YahooSharing, EvaluationsShareOneConnectionAndOneSession) {
  LoopbackMarket market(kNvda);
  // evaluate_leap takes no client and uses the process-wide one. Declared after the market, this
  // object is destroyed first and lets go of the client while the server still runs.
  InstalledClient installed(market.client);

  const auto first = evaluate_leap("NVDA", 150, in_days(300), 2);
  ASSERT_TRUE(first.setup) << first.error;
  // A snapshot to compare with later: it shows what the first evaluation alone cost.
  const auto after_first = market.server.stats();
  EXPECT_EQ(after_first.connections, 1);
  EXPECT_EQ(after_first.by_kind.at("crumb"), 1);

  const auto second = evaluate_leap("NVDA", 150, in_days(400), 1);
  ASSERT_TRUE(second.setup) << second.error;
  const auto listing = list_leap_expirations("NVDA");
  ASSERT_TRUE(listing.references) << listing.error;
  const auto after_all = market.server.stats();
  EXPECT_EQ(after_all.connections, 1);
  EXPECT_EQ(after_all.by_kind.at("cookie"), 1);
  EXPECT_EQ(after_all.by_kind.at("crumb"), 1);
  // The request count must have grown. Otherwise the unchanged connection and crumb counts could
  // just mean that the later calls never reached the server.
  EXPECT_GT(after_all.requests, after_first.requests);
}

TEST(YahooSharing, ConcurrentFeedsWaitForOneHandshake) {
  // A slow crumb keeps the first handshake open while every other thread arrives.
  LoopbackMarket market(R"({"faults": [{"request": "crumb", "kind": "slow", "delay_ms": 600}],
      "symbols": {"NVDA": {"price": 1, "closes": [1], "expirations": [300]}}})");
  constexpr int kThreads = 8;
  // Every thread opens its feed first and then waits here, so the fetches start together. The 600
  // ms crumb delay keeps the handshake open for all of them and stays well below the fixture's
  // 3000 ms total time-out.
  std::barrier start(kThreads);
  // Sized before the threads start, and each thread writes just its own element, so no lock is
  // needed; join() makes the results visible to the checks.
  std::vector<std::vector<std::string>> listed(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      auto feed = market.client->open_feed("NVDA");
      start.arrive_and_wait();
      try {
        listed[i] = feed->fetch_expirations();
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the whole process. Stored as the result, its
        // text shows up in the failed comparison instead.
        listed[i] = {e.what()};
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (const auto& dates : listed) EXPECT_THAT(dates, ::testing::ElementsAre(in_days(300)));
  EXPECT_EQ(market.requests("cookie"), 1);
  EXPECT_EQ(market.requests("crumb"), 1);
  // The handshake is shared but the listing is not: each of the eight feeds sends its own request.
  EXPECT_EQ(market.requests("expirations"), kThreads);
}

TEST(YahooSharing, ThreadsWaitingForAFailedHandshakeShareItsFailure) {
  // The crumb request is answered, but with HTML where the key should be, so the handshake fails
  // after the waiting threads have gathered.
  LoopbackMarket market(R"({"faults": [
      {"request": "crumb", "kind": "body", "body": "<html>no</html>", "delay_ms": 600}],
      "symbols": {"NVDA": {"price": 1, "closes": [1], "expirations": [300]}}})");
  constexpr int kThreads = 4;
  std::barrier start(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      auto feed = market.client->open_feed("NVDA");
      start.arrive_and_wait();
      try {
        feed->fetch_expirations();
      } catch (const FeedError& e) {
        // A thread whose fetch does not throw leaves its text empty, and the substring check below
        // then fails for it.
        failures[i] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (const auto& failure : failures) {
    EXPECT_THAT(failure, ::testing::HasSubstr("did not hand out a session key"));
  }
  // One request for four failures: the waiting threads took over the outcome and did not each try
  // the handshake again.
  EXPECT_EQ(market.requests("crumb"), 1);
  EXPECT_EQ(market.requests("expirations"), 0);
}

}  // namespace
}  // namespace leap::testing
