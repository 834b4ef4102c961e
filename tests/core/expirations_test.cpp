/*
 * Tests the two lookups that come before an evaluation: which expirations to offer for a symbol,
 * and which calls to offer at one expiration. Both are fed through the fake market and answer with
 * either a list or a message, and a failing data source also leaves a warning in the log. The
 * expiration lookup reads the quote and then the expiration list, while the call lookup reads a
 * single chain and no quote.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "core_fixture.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

class ExpirationsTest : public CoreTest {
 protected:
  // Listed expirations at these day offsets, in the order given.
  void list_offsets(const std::vector<int>& offsets, double price = 152.3) {
    FakeSymbol data{.last_price = price};
    for (int days : offsets) data.expirations.push_back(in_days(days));
    market->set_symbol("ABC", data);
  }

  // Returns the days alone for a short comparison, after checking that the date text and the days
  // of an entry agree. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  std::vector<int> offered_dtes(const ExpirationsAnswer& answer) {
    std::vector<int> dtes;
    for (const auto& [text, dte] : answer.expirations) {
      EXPECT_EQ(text, in_days(dte));
      dtes.push_back(dte);
    }
    return dtes;
  }
};

// In the first case today (0) is not in the future, 300 and 600 are LEAPs, and six nearer dates
// remain: 3, 40, 100, 150, 200 and 250. The five closest to the LEAPs stay, so 3 is dropped.
TEST_F(ExpirationsTest, OffersTheLeapsAndUpToFiveNearerOnes) {
  struct Case {
    std::vector<int> listed;
    std::vector<int> offered;
  };
  const Case cases[] = {
      {{0, 3, 40, 100, 150, 200, 250, 300, 600}, {40, 100, 150, 200, 250, 300, 600}},
      {{600, 40, 300, 3}, {3, 40, 300, 600}},  // sorted by date text
      {{270, 269}, {269, 270}},                // 270 days is a LEAP
      {{300, 10, 20}, {10, 20, 300}},
      {{-5, 300, 300}, {300, 300}},  // a date listed twice stays twice
  };
  for (const auto& c : cases) {
    list_offsets(c.listed);
    const auto answer = get_leap_expirations_on(" abc ", today);
    EXPECT_EQ(answer.message, "");
    EXPECT_EQ(answer.price, 152.3);
    EXPECT_EQ(offered_dtes(answer), c.offered);
  }
}

TEST_F(ExpirationsTest, NoLeapMessagesCarryThePrice) {
  // The longest date is neither first nor unique in the list, so it has to be found by comparing
  // days; it is named once.
  list_offsets({30, 200, 100, 200});
  auto answer = get_leap_expirations_on("abc", today);
  EXPECT_EQ(answer.message,
            "No LEAP-length options currently listed for $ABC. Longest available: " + in_days(200) +
                " (200 DTE).");
  EXPECT_EQ(answer.price, 152.3);
  EXPECT_TRUE(answer.expirations.empty());

  // One day short of the 270 that make a LEAP.
  list_offsets({269});
  EXPECT_EQ(get_leap_expirations_on("abc", today).message,
            "No LEAP-length options currently listed for $ABC. Longest available: " + in_days(269) +
                " (269 DTE).");

  // Dates that are today or past give the same message as an empty list. The price shows the
  // ticker is known, so this is not reported as an unknown one.
  for (const auto& offsets : {std::vector<int>{0, -3}, std::vector<int>{}}) {
    list_offsets(offsets);
    answer = get_leap_expirations_on("abc", today);
    EXPECT_EQ(answer.message, "No future options are currently listed for $ABC.");
    EXPECT_EQ(answer.price, 152.3);
  }
  EXPECT_TRUE(log.lines().empty());
}

// The price stays 0.0 even where the quote itself was read, as in the case of the failing
// expiration list. One impossible date, 30 February, spoils the whole lookup although the other
// date is good. A not_found from the expiration list counts as an unknown ticker here and logs
// nothing, unlike in evaluate_leap_on.
TEST_F(ExpirationsTest, FailuresAnswerWithoutPrice) {
  struct Case {
    const char* name;
    FakeSymbol data;
    std::string_view message;
    std::string warning;  // empty: none
  };
  const std::string lookup = "warning: LEAP expiration lookup unavailable for ABC: ";
  const Case cases[] = {
      {"unknown ticker", {}, TICKER_NOT_FOUND, ""},
      {"listed text is not a date",
       {.last_price = 10.0, .expirations = {in_days(300), "2027-02-30"}},
       DATA_UNAVAILABLE,
       lookup + "the market data lists '2027-02-30' as an expiration date"},
      {"expirations not found",
       {.last_price = 10.0, .expirations_failure = Failure{Failure::Kind::not_found, "gone"}},
       TICKER_NOT_FOUND,
       ""},
      {"expirations fail",
       {.last_price = 10.0, .expirations_failure = Failure{Failure::Kind::feed, "HTTP 500"}},
       DATA_UNAVAILABLE,
       lookup + "HTTP 500"},
      {"quote fails",
       {.closes_failure = Failure{Failure::Kind::feed, "HTTP 500"}},
       DATA_UNAVAILABLE,
       lookup + "HTTP 500"},
      {"price below zero",
       {.last_price = -100.0, .closes = {{-100.0}}, .expirations = {in_days(300)}},
       DATA_UNAVAILABLE,
       lookup + "the market data gives no price above zero"},
      {"price beyond any stock",
       {.last_price = 1e308, .closes = {{1e308}}, .expirations = {in_days(300)}},
       DATA_UNAVAILABLE,
       lookup + "the market data gives no price above zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts empty for this case, so earlier warnings cannot satisfy or break the comparison
    // below.
    LogCapture capture;
    market->set_symbol("ABC", c.data);
    const auto answer = get_leap_expirations_on("abc", today);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(answer.price, 0.0);
    EXPECT_TRUE(answer.expirations.empty());
    const auto lines = capture.lines();
    if (!c.warning.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{c.warning});
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

// No last price is set, which forces the extra request for closes and so the longest path: three
// requests.
TEST_F(ExpirationsTest, AsksAtMostThreeTimesOnOneFeed) {
  market->set_symbol("ABC", {.closes = {{10.0}}, .expirations = {in_days(300)}});
  get_leap_expirations_on("abc", today);
  EXPECT_EQ(market->feeds_opened(), 1);
  EXPECT_EQ(market->request_log(),
            (std::vector<std::string>{"ABC last_price", "ABC closes 5d", "ABC expirations"}));
}

// Adds nothing to the fixture; the separate class gives these tests a suite name of their own.
class CallChoicesTest : public CoreTest {};

// Out of five rows three remain, sorted by strike. Strike 45 has no price, and 35 is dropped
// because its 0.004 rounds to 0.00. Strike 30 has no bid, so its ask of 0.40 becomes the premium.
// A missing volatility reads as 0.0, and 0.2834 becomes 28.3 percent.
TEST_F(CallChoicesTest, UsableCallsByStrike) {
  const std::string expiry = in_days(300);
  market->set_symbol(
      "ABC", {.chains = {{expiry,
                          {row(50, 1.0, 1.2, {}, 0.2834), row(30, 0, 0.40), row(45, 0, 0, 0),
                           row(40, 2.0, 2.2, {}, {}), row(35, 0.004, 0.004)}}}});
  const auto answer = get_call_choices(" abc", expiry);
  EXPECT_EQ(answer.message, "");
  ASSERT_EQ(answer.choices.size(), 3u);
  EXPECT_EQ(answer.choices[0].strike, 30);
  EXPECT_EQ(answer.choices[0].premium, 0.4);
  EXPECT_EQ(answer.choices[0].bid, 0.0);
  EXPECT_EQ(answer.choices[0].ask, 0.40);
  EXPECT_EQ(answer.choices[1].strike, 40);
  EXPECT_EQ(answer.choices[1].implied_vol, 0.0);
  EXPECT_EQ(answer.choices[2].strike, 50);
  EXPECT_EQ(answer.choices[2].premium, 1.1);
  EXPECT_EQ(answer.choices[2].implied_vol, 28.3);
  EXPECT_EQ(market->request_log(), std::vector<std::string>{"ABC calls " + expiry});
}

// The figures arrive as doubles and are offered as whole numbers. Zero is a real count and stays
// 0, while a negative, fractional, NaN, infinite or too large value reads as absent. 1e300 does
// not fit into 64 bits, 1e9 does.
TEST_F(CallChoicesTest, LiquidityOfEachCallAsTheServiceGivesIt) {
  const std::string expiry = in_days(300);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::optional<double> open_interest, volume;  // as the service sends them
    std::optional<std::int64_t> read_open_interest, read_volume;
  };
  const Case cases[] = {
      {340, 12, 340, 12},
      {0, 0, 0, 0},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {-5, nan, std::nullopt, std::nullopt},
      {12.5, 1e300, std::nullopt, std::nullopt},
      {1e9, std::numeric_limits<double>::infinity(), 1'000'000'000, std::nullopt},
  };
  for (const auto& c : cases) {
    auto quoted = row(100, 9.0, 10.0);
    quoted.open_interest = c.open_interest;
    quoted.volume = c.volume;
    market->set_symbol("ABC", {.chains = {{expiry, {quoted}}}});
    const auto answer = get_call_choices("ABC", expiry);
    ASSERT_EQ(answer.choices.size(), 1u);
    EXPECT_EQ(answer.choices[0].open_interest, c.read_open_interest);
    EXPECT_EQ(answer.choices[0].volume, c.read_volume);
  }

  // The spread is ask - bid over the premium: (10 - 9) / 9.50; without a bid there is none.
  market->set_symbol(
      "ABC", {.chains = {{expiry, {row(100, 9.0, 10.0), row(110, 0, 4.0), row(120, 2, 2)}}}});
  const auto answer = get_call_choices("ABC", expiry);
  ASSERT_EQ(answer.choices.size(), 3u);
  ASSERT_TRUE(answer.choices[0].spread_pct);
  EXPECT_NEAR(*answer.choices[0].spread_pct, 10.526, 5e-4);
  EXPECT_FALSE(answer.choices[1].spread_pct);
  // Equal bid and ask give a spread that is present and zero, which differs from the absent one of
  // the call without a bid.
  EXPECT_EQ(answer.choices[2].spread_pct, 0.0);
}

// A chain without rows and a chain whose rows have no price get different messages, and neither is
// logged. With a failing feed or a not_found the user sees the same general text; the cause
// appears in the warning alone.
TEST_F(CallChoicesTest, MessagesForEmptyUnusableAndFailingChains) {
  const std::string expiry = in_days(300);
  struct Case {
    const char* name;
    FakeSymbol data;
    std::string message;
    std::string warning;
  };
  const Case cases[] = {
      {"no rows", {}, "No calls are currently listed at that expiration.", ""},
      {"no usable price",
       {.chains = {{expiry, {row(10, 0, 0, 0), row(20, {}, {}, {})}}}},
       "No calls with usable pricing are available at that expiration.",
       ""},
      {"feed failure",
       {.chain_failures = {{expiry, Failure{Failure::Kind::feed, "HTTP 503"}}}},
       std::string(DATA_UNAVAILABLE),
       "warning: Call chain unavailable for ABC " + expiry + ": HTTP 503"},
      {"not found",
       {.chain_failures = {{expiry, Failure{Failure::Kind::not_found, "no such symbol"}}}},
       std::string(DATA_UNAVAILABLE),
       "warning: Call chain unavailable for ABC " + expiry + ": no such symbol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    market->set_symbol("ABC", c.data);
    const auto answer = get_call_choices("abc", expiry);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_TRUE(answer.choices.empty());
    const auto lines = capture.lines();
    if (c.warning.empty()) {
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.warning});
    }
  }
}

}  // namespace
}  // namespace leap::testing
