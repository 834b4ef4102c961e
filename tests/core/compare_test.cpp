#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <leap/analysis.hpp>
#include <set>
#include <thread>

#include "core_fixture.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

class CompareTest : public CoreTest {
 protected:
  LeapComparison compare(std::string_view symbol, CompareOptions options = {}) {
    return compare_leaps_on(symbol, options, today);
  }

  static std::vector<std::pair<std::string, double>> keys(const LeapComparison& c) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& row : c.rows) out.emplace_back(row.expiration, row.strike);
    return out;
  }

  // Waits (for a loaded machine, generously) until `count` requests are held.
  bool held(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (market->waiting() != count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(CompareTest, KeepsUsableCallsInsideTheStrikeWindow) {
  const std::string a = in_days(400);
  market->set_symbol(
      "ABC", {.last_price = 100.0,
              .expirations = {a},
              .chains = {{a,
                          {row(49.99, 52, 53), row(50, 51, 52), row(100, 10, 10.4, {}, 0.35),
                           row(120, 0, 0, 0), row(130, 0.002, 0.004), ChainRow{std::nullopt, 1, 2},
                           row(150, 0.5, 0.6), row(150.01, 0.5, 0.6)}}}});
  const auto c = compare(" abc ");
  EXPECT_EQ(c.message, "");
  EXPECT_EQ(c.symbol, "ABC");
  EXPECT_EQ(c.current_price, 100.0);
  // Both ends of [50, 150] are in; unpriced rows and rows without a strike are out.
  EXPECT_EQ(keys(c), (std::vector<std::pair<std::string, double>>{{a, 50}, {a, 100}, {a, 150}}));
  const auto& atm = c.rows[1];
  EXPECT_EQ(atm.dte, 400);
  EXPECT_EQ(atm.premium, 10.2);
  EXPECT_EQ(atm.bid, 10);
  EXPECT_EQ(atm.ask, 10.4);
  EXPECT_EQ(atm.implied_vol, 35.0);
}

TEST_F(CompareTest, RowsAreTheAnalysisOfTheSetupThatEvaluateLeapBuilds) {
  const std::string a = in_days(300);
  const std::string b = in_days(700);
  market->set_symbol("ABC", {.last_price = 152.37,
                             .expirations = {a, b},
                             .chains = {{a, {row(150, 14.15, 14.26, {}, 0.4321)}},
                                        {b, {row(152.5, 0, 0, 21.005, 0.38), row(155, 20, 21)}}}});
  for (const double yield : {0.0, 0.021}) {
    const auto c = compare("ABC", {.analysis = {.dividend_yield = yield}});
    ASSERT_EQ(c.rows.size(), 3u) << c.message;
    for (const auto& row : c.rows) {
      const auto evaluated = evaluate_leap_on("ABC", row.strike, row.expiration, 1, today);
      ASSERT_TRUE(evaluated.setup) << evaluated.error;
      const auto expected = analyze_setup(*evaluated.setup, {.dividend_yield = yield});
      EXPECT_EQ(row.premium, evaluated.setup->premium);
      EXPECT_EQ(row.implied_vol, evaluated.setup->implied_vol);
      EXPECT_EQ(row.analysis.model_value, expected.model_value);
      EXPECT_EQ(row.analysis.delta, expected.delta);
      EXPECT_EQ(row.analysis.theta_per_day, expected.theta_per_day);
      EXPECT_EQ(row.analysis.extrinsic_per_month, expected.extrinsic_per_month);
      EXPECT_EQ(row.analysis.breakeven_move_pct, expected.breakeven_move_pct);
      EXPECT_EQ(row.analysis.leverage, expected.leverage);
      EXPECT_EQ(row.analysis.probability_of_profit, expected.probability_of_profit);
      EXPECT_EQ(row.analysis.probability_at_targets, expected.probability_at_targets);
      EXPECT_EQ(row.analysis.expected_profit, expected.expected_profit);
    }
  }
}

TEST_F(CompareTest, OnlyLeapExpirationsInDateOrderThenStrikeOrder) {
  const std::string near = in_days(269);
  const std::string late = in_days(600);
  const std::string early = in_days(270);
  market->set_symbol("ABC", {.last_price = 100.0,
                             .expirations = {near, late, early, in_days(-2)},
                             .chains = {{near, {row(100, 5, 5)}},
                                        {late, {row(110, 5, 5), row(90, 20, 20), row(100, 9, 9)}},
                                        {early, {row(105, 4, 4), row(95, 8, 8)}}}});
  const auto c = compare("ABC");
  EXPECT_EQ(keys(c), (std::vector<std::pair<std::string, double>>{
                         {early, 95}, {early, 105}, {late, 90}, {late, 100}, {late, 110}}));
  // Only the LEAP chains are asked for, each once, with a feed per worker at most.
  const auto log_lines = market->request_log();
  const std::multiset<std::string> chains(log_lines.begin() + 2, log_lines.end());
  EXPECT_EQ(chains, (std::multiset<std::string>{"ABC calls " + late, "ABC calls " + early}));
  EXPECT_LE(market->feeds_opened(), 2);
}

TEST_F(CompareTest, AnswersDataProblemsWithTheListingMessages) {
  const std::string a = in_days(400);
  struct Case {
    const char* name;
    FakeSymbol data;
    std::string message;
    double price;
  };
  const std::vector<Case> cases = {
      {"unknown symbol", {}, std::string(TICKER_NOT_FOUND), 0.0},
      {"expirations fail",
       {.last_price = 100.0, .expirations_failure = Failure{Failure::Kind::feed, "HTTP 500"}},
       std::string(DATA_UNAVAILABLE),
       0.0},
      {"no LEAP",
       {.last_price = 100.0, .expirations = {in_days(30), in_days(200), in_days(100)}},
       "No LEAP-length options currently listed for $ABC. Longest available: " + in_days(200) +
           " (200 DTE).",
       100.0},
      {"nothing in the future",
       {.last_price = 100.0, .expirations = {in_days(0)}},
       "No future options are currently listed for $ABC.",
       100.0},
      {"no usable row",
       {.last_price = 100.0,
        .expirations = {a},
        .chains = {{a, {row(100, 0, 0, 0), row(10, 90, 90), row(200, 1, 1)}}}},
       std::string(DATA_UNAVAILABLE),
       100.0},
      {"no price",
       {.last_price = 0.0, .closes = {DailyBar{0.0}}, .expirations = {a}},
       std::string(DATA_UNAVAILABLE),
       0.0},
  };
  for (const auto& c : cases) {
    market = std::make_shared<FakeMarketData>();
    set_market_data_client(market);
    market->set_symbol("ABC", c.data);
    const auto answer = compare("abc");
    EXPECT_EQ(answer.message, c.message) << c.name;
    EXPECT_EQ(answer.current_price, c.price) << c.name;
    EXPECT_TRUE(answer.rows.empty()) << c.name;
  }
  // Without a price the quote is unavailable: nothing more is asked for.
  EXPECT_EQ(market->request_log(), (std::vector<std::string>{"ABC last_price", "ABC closes 5d"}));
}

TEST_F(CompareTest, AFailingChainIsLeftOutWithAWarningInDateOrder) {
  const std::string a = in_days(300);
  const std::string b = in_days(400);
  const std::string c = in_days(500);
  market->set_symbol("ABC", {.last_price = 100.0,
                             .expirations = {c, a, b},
                             .chains = {{b, {row(100, 9, 9)}}},
                             .chain_failures = {{c, Failure{Failure::Kind::feed, "HTTP 502"}},
                                                {a, Failure{Failure::Kind::not_found, "gone"}}}});
  const auto some = compare("ABC");
  EXPECT_EQ(keys(some), (std::vector<std::pair<std::string, double>>{{b, 100}}));
  // Warnings in the market data's order of the expirations, whatever thread fetched them.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"warning: Call chain unavailable for ABC " + c + ": HTTP 502",
                                      "warning: Call chain unavailable for ABC " + a + ": gone"}));

  market->set_symbol("ABC", {.last_price = 100.0,
                             .expirations = {a, b},
                             .chain_failures = {{a, Failure{Failure::Kind::feed, "down"}},
                                                {b, Failure{Failure::Kind::other, "odd"}}}});
  const auto none = compare("ABC");
  EXPECT_EQ(none.message, DATA_UNAVAILABLE);
  EXPECT_EQ(none.current_price, 100.0);
  EXPECT_TRUE(none.rows.empty());
}

// Eight LEAP expirations, each with one usable call.
FakeSymbol eight_expirations(const std::function<std::string(int)>& in_days) {
  FakeSymbol data{.last_price = 100.0};
  for (int i = 0; i < 8; ++i) {
    const std::string expiration = in_days(300 + 30 * i);
    data.expirations.push_back(expiration);
    data.chains[expiration] = {ChainRow{100.0, 9.0, 9.2, std::nullopt, 0.3}};
  }
  return data;
}

struct InFlight {
  int allowed;
  int expected;
};

class CompareConcurrency : public CompareTest, public ::testing::WithParamInterface<InFlight> {};

TEST_P(CompareConcurrency, KeepsAtMostTheAllowedChainsInFlight) {
  market->set_symbol("ABC", eight_expirations([this](int d) { return in_days(d); }));
  market->hold();
  auto running = std::async(std::launch::async, [&] {
    return compare("ABC", {.max_chains_in_flight = GetParam().allowed});
  });
  ASSERT_TRUE(held(1));  // the quote
  market->release();
  ASSERT_TRUE(held(1));  // the expirations
  market->release();
  int fetched = 0;
  while (fetched < 8) {
    const int expected = std::min(GetParam().expected, 8 - fetched);
    if (!held(expected)) {
      market->release_all();
      FAIL() << "expected " << expected << " chains in flight, saw " << market->waiting();
    }
    // Give a worker beyond the limit the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_LE(market->waiting(), expected) << "after " << fetched << " chains";
    market->release();
    ++fetched;
  }
  const auto c = running.get();
  EXPECT_EQ(c.rows.size(), 8u) << c.message;
  EXPECT_LE(market->feeds_opened(), GetParam().expected);
  for (std::size_t i = 1; i < c.rows.size(); ++i) {
    EXPECT_LT(c.rows[i - 1].dte, c.rows[i].dte);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, CompareConcurrency,
                         ::testing::Values(InFlight{1, 1}, InFlight{2, 2}, InFlight{4, 4},
                                           InFlight{9, 4}, InFlight{0, 1}),
                         [](const auto& test) {
                           return "Allowed" + std::to_string(test.param.allowed);
                         });

}  // namespace
}  // namespace leap::testing
