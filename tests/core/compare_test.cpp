/*
 * Checks compare_leaps_on against a fake market: which calls become rows, in what order, what
 * message comes with them, and how many chains are fetched at once. A comparison asks for the
 * quote, then the expirations, then the chains from several workers, so tests that read the
 * request log skip its first two entries to get at the chains. The timing tests hold the market,
 * run the comparison on another thread and let the first two requests through one by one. They
 * then wait until the chain requests have piled up before they advance the clock, request a stop
 * or release more, which makes the outcome independent of thread timing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <leap/analysis.hpp>
#include <set>
#include <stop_token>
#include <thread>

#include "core_fixture.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/entry_points.hpp"
#include "manual_deadline_clock.hpp"

namespace leap::testing {
namespace {

class CompareTest;
// Declared ahead of the class so that the friend declaration inside it and the tests that call it
// refer to this same function, whose body comes further down.
FakeSymbol eight_expirations_for_test(const CompareTest& test);

class CompareTest : public CoreTest {
 protected:
  // Passes the fixture's `today`, so an expiration made with in_days(400) comes back with a dte of
  // exactly 400. Unless a test sets options, the defaults apply, which several tests below rely on
  // for four chains in flight.
  LeapComparison compare(std::string_view symbol, CompareOptions options = {}) {
    return compare_leaps_on(symbol, options, today);
  }

  // Reduces the rows to expiration and strike in the order they were returned. Comparing the
  // result with a vector therefore checks the sorting as well as the selection.
  static std::vector<std::pair<std::string, double>> keys(const LeapComparison& c) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& row : c.rows) out.emplace_back(row.expiration, row.strike);
    return out;
  }

  // Lets the free function call the fixture's in_days on a CompareTest object from outside the
  // class.
  friend FakeSymbol eight_expirations_for_test(const CompareTest& test);

  // Waits (for a loaded machine, generously) until `count` requests are held.
  bool held(int count) { return market->wait_for_waiting(count, std::chrono::seconds(20)); }
};

// With the stock at 100 the window runs from half to one and a half times the price. The strikes
// 49.99 and 150.01 miss it by a cent, while 50 and 150 sit exactly on its ends. The call at 130 is
// quoted, but its mid of 0.003 is less than a cent, and it is dropped like the call at 120 without
// any quote.
TEST_F(CompareTest, KeepsUsableCallsInsideTheStrikeWindow) {
  const std::string a = in_days(400);
  market->set_symbol(
      "ABC", {.last_price = 100.0,
              .expirations = {a},
              .chains = {{a,
                          {row(49.99, 52, 53), row(50, 51, 52), row(100, 10, 10.4, {}, 0.35),
                           row(120, 0, 0, 0), row(130, 0.002, 0.004), ChainRow{std::nullopt, 1, 2},
                           row(150, 0.5, 0.6), row(150.01, 0.5, 0.6)}}}});
  // The symbol is given with spaces and in lower case; the answer must carry it trimmed and in
  // capitals, and the fake must be asked under that name.
  const auto c = compare(" abc ");
  EXPECT_EQ(c.message, "");
  EXPECT_EQ(c.symbol, "ABC");
  EXPECT_EQ(c.current_price, 100.0);
  // Both ends of [50, 150] are in; unpriced rows and rows without a strike are out.
  EXPECT_EQ(keys(c), (std::vector<std::pair<std::string, double>>{{a, 50}, {a, 100}, {a, 150}}));
  // Index 1 is the 100 strike, between 50 and 150. Its premium is the middle of bid and ask, (10 +
  // 10.4) / 2 = 10.2, and the chain's volatility of 0.35 becomes 35 percent.
  const auto& atm = c.rows[1];
  EXPECT_EQ(atm.dte, 400);
  EXPECT_EQ(atm.premium, 10.2);
  EXPECT_EQ(atm.bid, 10);
  EXPECT_EQ(atm.ask, 10.4);
  EXPECT_EQ(atm.implied_vol, 35.0);
}

// A comparison row and a single evaluation of the same call must not drift apart, so the figures
// are compared with EXPECT_EQ, not with a tolerance. A shortcut in the comparison that rounds
// differently or adds up in another order would fail here.
TEST_F(CompareTest, RowsAreTheAnalysisOfTheSetupThatEvaluateLeapBuilds) {
  const std::string a = in_days(300);
  const std::string b = in_days(700);
  // The three calls reach their premium and volatility by different routes: one has a bid, an ask
  // and a volatility, one has no bid or ask and only a last price, and one is given no volatility.
  market->set_symbol("ABC", {.last_price = 152.37,
                             .expirations = {a, b},
                             .chains = {{a, {row(150, 14.15, 14.26, {}, 0.4321)}},
                                        {b, {row(152.5, 0, 0, 21.005, 0.38), row(155, 20, 21)}}}});
  // The second yield shows that the analysis options reach every row; with zero alone, a
  // comparison that ignored them would pass too.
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

// The days 269 and 270 mark the boundary: the first is not yet a LEAP, the second is. Dates and
// strikes are both listed out of order, so the expected order can't come from the listing.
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
  // A multiset, because two workers may ask in either order, while a chain asked for twice would
  // still show as an extra element.
  const std::multiset<std::string> chains(log_lines.begin() + 2, log_lines.end());
  EXPECT_EQ(chains, (std::multiset<std::string>{"ABC calls " + late, "ABC calls " + early}));
  EXPECT_LE(market->feeds_opened(), 2);
}

// Each case ends without rows, but the price tells how far the call got: it stays 100 when the
// listing was read and held nothing usable, and is 0 when the quote or the expirations failed.
TEST_F(CompareTest, AnswersDataProblemsWithTheListingMessages) {
  const std::string a = in_days(400);
  struct Case {
    const char* name;
    FakeSymbol data;
    std::string message;
    double price;
  };
  // Some cases hide a trap. The longest expiration, 200 days, stands in the middle of its list; an
  // expiration today does not count as future; and in the case without a usable row the call at
  // 100 has no price while strikes 10 and 200 lie outside 50 to 150.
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
    // A new fake for each case starts with an empty request log. The check after the loop reads
    // the log of the last case, so the case without a price has to stay last.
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

// The expirations are listed as c, a, b and the two failures are of different kinds, yet both
// count as unavailable and neither stops b from being read.
TEST_F(CompareTest, AFailingChainIsLeftOutWithAWarningAndThePartialAnswerSaysSo) {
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
  EXPECT_EQ(some.message, "1 of 3 LEAP expirations read; 2 unavailable");
  EXPECT_TRUE(is_partial(some));
  EXPECT_EQ(some.leap_expirations, 3u);
  EXPECT_EQ(some.expirations_read, 1u);
  // Warnings in date order, whatever thread fetched them.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "warning: Call chain unavailable for ABC " + a + ": gone",
                             "warning: Call chain unavailable for ABC " + c + ": HTTP 502"}));

  // When no chain can be read the answer is a plain failure and not a partial one, though the
  // price already fetched is kept.
  market->set_symbol("ABC", {.last_price = 100.0,
                             .expirations = {a, b},
                             .chain_failures = {{a, Failure{Failure::Kind::feed, "down"}},
                                                {b, Failure{Failure::Kind::other, "odd"}}}});
  const auto none = compare("ABC");
  EXPECT_EQ(none.message, DATA_UNAVAILABLE);
  EXPECT_EQ(none.current_price, 100.0);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(is_partial(none));
}

// Chains of `count` usable calls at strikes 50, 50.05, ... (all inside the window at 100).
std::vector<ChainRow> many_strikes(int count) {
  // The window sets the upper limit for `count`: 2001 calls end at 50 + 0.05 * 2000 = 150, the
  // last strike still inside. More would be dropped by the window and would no longer test the row
  // limit.
  std::vector<ChainRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back(ChainRow{50.0 + 0.05 * i, 9.0, 9.2, {}, 0.3});
  return rows;
}

TEST_F(CompareTest, BoundsWhatAFaultyServiceLists) {
  struct Case {
    const char* name;
    std::vector<int> listed;  // days ahead; each gets a chain of `rows` calls
    int rows;
    std::size_t expected_rows;
    std::size_t chains_asked;
    std::string message;
  };
  // In the first case four listed dates are only two distinct ones, so 2 chains of 2 calls give 4
  // rows. In the last, two chains fill 2 * 2001 = 4002 rows and the third has room for only 998 of
  // its own before 5,000; it is asked for, but the message counts it as left out.
  const std::vector<Case> cases = {
      {"a date listed three times", {400, 300, 400, 400}, 2, 4, 2, ""},
      {"more expirations than compared",
       [] {
         std::vector<int> days;
         for (int i = 0; i < 45; ++i) days.push_back(1000 - i);
         return days;
       }(),
       1, 40, 40, "40 of 45 LEAP expirations read; 5 left out at the limit of 40 expirations"},
      {"more rows than the table holds",
       {300, 400, 500},
       2001,
       MAX_COMPARED_ROWS,
       3,
       "2 of 3 LEAP expirations read; 1 left out at the limit of 5,000 rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    market = std::make_shared<FakeMarketData>();
    set_market_data_client(market);
    FakeSymbol data{.last_price = 100.0};
    for (int days : c.listed) {
      data.expirations.push_back(in_days(days));
      data.chains[in_days(days)] = many_strikes(c.rows);
    }
    market->set_symbol("ABC", data);
    const auto answer = compare("ABC");
    EXPECT_EQ(answer.rows.size(), c.expected_rows);
    EXPECT_EQ(answer.message, c.message);
    const auto requests = market->request_log();
    const std::vector<std::string> chains(requests.begin() + 2, requests.end());
    EXPECT_EQ(chains.size(), c.chains_asked);
    EXPECT_EQ(std::set<std::string>(chains.begin(), chains.end()).size(), c.chains_asked)
        << "a chain asked twice";
    // Picks out the case with 45 expirations by its size. The nearest 40 are 956 to 995 days
    // ahead, and the check compares text, which works because the date strings sort in date order.
    if (c.listed.size() == 45) {
      // The nearest 40: the 45 listed ran from 1000 days down to 956.
      for (const auto& chain : chains) EXPECT_LE(chain, "ABC calls " + in_days(995));
    }
    // Strictly ascending strikes within an expiration also rule out duplicates of the same call.
    for (std::size_t i = 1; i < answer.rows.size(); ++i) {
      const auto& before = answer.rows[i - 1];
      const auto& after = answer.rows[i];
      EXPECT_TRUE(before.expiration < after.expiration ||
                  (before.expiration == after.expiration && before.strike < after.strike))
          << "rows " << i - 1 << " and " << i;
    }
  }
}

// The first row at 100 has a mid of 10.2, the 3000 repeats one of 20.5, so the premium shows which
// was kept. The large number matters: a sort that doesn't preserve the order of equal strikes
// might pass on a short list by luck. The repeats are also not reported as a limit reached.
TEST_F(CompareTest, KeepsTheFirstListedRowOfAStrike) {
  const std::string a = in_days(400);
  std::vector<ChainRow> chain = {row(110, 4, 4)};
  chain.push_back(row(100, 10, 10.4));
  for (int i = 0; i < 3000; ++i) chain.push_back(row(100, 20, 21));
  market->set_symbol("ABC", {.last_price = 100.0, .expirations = {a}, .chains = {{a, chain}}});
  const auto c = compare("ABC");
  EXPECT_EQ(keys(c), (std::vector<std::pair<std::string, double>>{{a, 100}, {a, 110}}));
  ASSERT_EQ(c.rows.size(), 2u);
  EXPECT_EQ(c.rows[0].premium, 10.2);
  EXPECT_EQ(c.message, "");
}

// The expirations lie 300, 330, ... 570 days ahead. The four workers take 300 to 390, so 420 is
// the first one left out and is named in the warning, and the remaining five, 450 to 570, are only
// counted.
TEST_F(CompareTest, PastTheDeadlineOneWarningStandsForEveryChainLeftOut) {
  FakeSymbol data{.last_price = 100.0};
  for (int i = 0; i < 10; ++i) {
    data.expirations.push_back(in_days(300 + 30 * i));
    data.chains[in_days(300 + 30 * i)] = {row(100, 9, 9.2)};
  }
  market->set_symbol("ABC", data);
  market->set_call_time_limit(std::chrono::milliseconds(1000));
  // Has to be in place before the comparison starts, since the deadline is measured on this clock
  // and passes only when the test advances it.
  ManualDeadlineClock clock;
  market->hold();
  auto running = std::async(std::launch::async, [&] { return compare("ABC"); });
  ASSERT_TRUE(held(1));  // the quote
  market->release();
  ASSERT_TRUE(held(1));  // the expirations
  market->release();
  ASSERT_TRUE(held(4));
  // The four asked in time answer late; nothing is asked after the deadline.
  clock.advance(std::chrono::milliseconds(1200));
  market->release_all();
  const auto c = running.get();
  EXPECT_EQ(c.rows.size(), 4u);
  EXPECT_EQ(c.message, "4 of 10 LEAP expirations read; 6 not answered in time");
  EXPECT_EQ(market->request_log().size(), 2u + 4u);
  ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
  EXPECT_THAT(log.lines()[0], ::testing::StartsWith("warning: Call chain unavailable for ABC " +
                                                    in_days(420) + ": "));
  EXPECT_THAT(log.lines()[0], ::testing::EndsWith("; 5 later expirations not read in time either"));
}

// Stopping is the caller's wish and not a data problem, so the message mentions it but no warning
// is logged.
TEST_F(CompareTest, AStoppedComparisonAsksForNothingMore) {
  market->set_symbol("ABC", eight_expirations_for_test(*this));
  market->hold();
  std::stop_source stop;
  auto running =
      std::async(std::launch::async, [&] { return compare("ABC", {.stop = stop.get_token()}); });
  ASSERT_TRUE(held(1));
  market->release();
  ASSERT_TRUE(held(1));
  market->release();
  ASSERT_TRUE(held(4));
  stop.request_stop();
  market->release_all();
  const auto c = running.get();
  // The four in flight end (this fake answers them anyway); none of the other four is asked.
  EXPECT_EQ(market->request_log().size(), 2u + 4u);
  EXPECT_THAT(c.message, ::testing::EndsWith("; 4 not asked: stopped"));
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

// The comparison alone would run four chains at once. With two slots taken elsewhere only two
// requests reach the market, and the other workers wait for a slot without asking anything.
TEST_F(CompareTest, SharedSlotsBoundTheChainsInFlightTogether) {
  market->set_symbol("ABC", eight_expirations_for_test(*this));
  const auto slots = std::make_shared<ChainSlots>(4);
  // Another comparison of the same window holds two of the four.
  const auto forever = std::chrono::steady_clock::now() + std::chrono::hours(1);
  ASSERT_TRUE(slots->acquire({}, forever));
  ASSERT_TRUE(slots->acquire({}, forever));
  market->hold();
  auto running =
      std::async(std::launch::async, [&] { return compare("ABC", {.chain_slots = slots}); });
  ASSERT_TRUE(held(1));  // the quote
  market->release();
  ASSERT_TRUE(held(1));  // the expirations
  market->release();
  ASSERT_TRUE(held(2));
  EXPECT_EQ(market->most_waiting(), 2);
  EXPECT_EQ(slots->in_use(), 4);
  // Giving back the two outside slots must wake the waiting workers, which brings the held
  // requests from two to four.
  slots->release();
  slots->release();
  ASSERT_TRUE(held(4));
  market->release_all();
  EXPECT_EQ(running.get().rows.size(), 8u);
  // Never more chains in flight than the four slots, over the whole comparison.
  EXPECT_EQ(market->most_waiting(), 4);
  // Every slot the comparison took is returned by the time it has answered; one kept back would
  // shrink the limit for whoever shares the slots.
  EXPECT_EQ(slots->in_use(), 0);
}

// The single slot stays taken during both waits, so they can end only by the deadline, 20 ms ahead
// in the first, or by the stop in the second, whose deadline is an hour away.
TEST(ChainSlotsTest, AStopOrTheDeadlineEndsTheWait) {
  ChainSlots slots(1);
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  ASSERT_TRUE(slots.acquire({}, later));
  EXPECT_FALSE(slots.acquire({}, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  std::stop_source stop;
  auto waiting =
      std::async(std::launch::async, [&] { return slots.acquire(stop.get_token(), later); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.request_stop();
  EXPECT_FALSE(waiting.get());
  // A failed wait must not use up a slot: after this one release the single slot has to be
  // available again.
  slots.release();
  EXPECT_TRUE(slots.acquire({}, later));
}

// Eight LEAP expirations, each with one usable call.
FakeSymbol eight_expirations(const std::function<std::string(int)>& in_days);

FakeSymbol eight_expirations_for_test(const CompareTest& test) {
  // The lambda stands inside the friend function and so shares its access to the fixture.
  return eight_expirations([&test](int d) { return test.in_days(d); });
}

// Takes the date function as a parameter because in_days belongs to the fixture. The dates run
// from 300 to 510 days ahead, each with a call at the stock price, so eight rows mean that every
// chain was read.
FakeSymbol eight_expirations(const std::function<std::string(int)>& in_days) {
  FakeSymbol data{.last_price = 100.0};
  for (int i = 0; i < 8; ++i) {
    const std::string expiration = in_days(300 + 30 * i);
    data.expirations.push_back(expiration);
    data.chains[expiration] = {ChainRow{100.0, 9.0, 9.2, std::nullopt, 0.3}};
  }
  return data;
}

// `allowed` is the option handed to the comparison, `expected` the highest number of chains that
// may then be held at once.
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
  // Each round waits for the full number of held chains and lets one go. With four in flight that
  // is four held until four are fetched, then 3, 2 and 1 as no further chains are left to take
  // their place.
  while (fetched < 8) {
    const int expected = std::min(GetParam().expected, 8 - fetched);
    if (!held(expected)) {
      // FAIL leaves the test at once, and the future from std::async waits for its task when
      // destroyed, so requests still held would block the test from ending.
      market->release_all();
      FAIL() << "expected " << expected << " chains in flight, saw " << market->waiting();
    }
    market->release();
    ++fetched;
  }
  const auto c = running.get();
  // A worker beyond the limit would have been held beside the others at some point.
  EXPECT_EQ(market->most_waiting(), GetParam().expected);
  EXPECT_EQ(c.rows.size(), 8u) << c.message;
  EXPECT_LE(market->feeds_opened(), GetParam().expected);
  // The order must follow the dates and not the order in which workers finished. The comparison is
  // strict because each expiration contributes one row.
  for (std::size_t i = 1; i < c.rows.size(); ++i) {
    EXPECT_LT(c.rows[i - 1].dte, c.rows[i].dte);
  }
}

// The last two pairs are outside the usable range: 9 is cut to four workers and 0 is raised to
// one, so the comparison still gets done.
INSTANTIATE_TEST_SUITE_P(Limits, CompareConcurrency,
                         ::testing::Values(InFlight{1, 1}, InFlight{2, 2}, InFlight{4, 4},
                                           InFlight{9, 4}, InFlight{0, 1}),
                         [](const auto& test) {
                           // GoogleTest needs unique names made of letters and digits, so no two
                           // entries may share the same `allowed` value.
                           return "Allowed" + std::to_string(test.param.allowed);
                         });

}  // namespace
}  // namespace leap::testing
