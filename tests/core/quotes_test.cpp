/*
 * Checks how raw option rows and stock prices become usable figures. The row tests need no market:
 * they pass hand-made rows to the helpers, where a missing, non-finite or implausible number has
 * to come out as 0 or as no value, not as an error. The stock price tests go through the fixture's
 * market and follow the path from the last price to the last close and, when that fails too, to an
 * exception.
 */
#include "leap_detail/quotes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core_fixture.hpp"

namespace leap::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rows are written by position: strike, bid, ask, last price, volatility. An expected bid or
// ask of 0 means that the side is absent.
struct PremiumCase {
  ChainRow row;
  double premium, bid, ask;
};

// Two usable sides give the midpoint, (1.20 + 1.30) / 2 = 1.25. With one side missing, the other
// comes before the last trade, so 1.10 wins over 9.00.
TEST(Premium, MidpointOrFirstNonZeroRoundedToCents) {
  const PremiumCase cases[] = {
      {{150, 1.20, 1.30, {}, {}}, 1.25, 1.20, 1.30},
      {{150, 1.00, 1.01, {}, {}}, 1.0, 1.00, 1.01},  // midpoint held just below 1.005
      {{150, 0, 2.50, {}, {}}, 2.5, 0, 2.50},
      {{150, 1.10, {}, 9.00, {}}, 1.1, 1.10, 0},
      {{150, 0, 0, 3.456, {}}, 3.46, 0, 0},
      {{150, {}, {}, {}, {}}, 0, 0, 0},
      {{150, 0.004, 0.004, {}, {}}, 0, 0.004, 0.004},  // rounds to nothing: unusable
      {{150, kNaN, 2.0, kNaN, {}}, 2.0, 0, 2.0},       // not-a-number reads as absent
      // Values no listed option can have read as absent too.
      {{150, -1.0, 2.0, {}, {}}, 2.0, 0, 2.0},
      {{150, 1e308, 2.0, {}, {}}, 2.0, 0, 2.0},
      {{150, 1.0, kInfinity, {}, {}}, 1.0, 1.0, 0},
      {{150, 0, 0, 1.5e7, {}}, 0, 0, 0},
      {{150, 0, 0, -3.0, {}}, 0, 0, 0},
      {{150, 1e7, 1e7, {}, {}}, 1e7, 1e7, 1e7},  // the highest plausible price still counts
  };
  for (const auto& c : cases) {
    const Premium p = _premium(c.row);
    EXPECT_EQ(p.premium, c.premium);
    EXPECT_EQ(p.bid, c.bid);
    EXPECT_EQ(p.ask, c.ask);
  }
}

TEST(ImpliedVolatility, PercentWithOneDecimalAndImplausibleValuesAsAbsent) {
  // 0.2834 is 28.34 % and shows as 28.3. A ratio of 100.0, or 10,000 %, is still taken, while
  // 100.5 reads as absent, which is 0.
  const std::pair<std::optional<double>, double> cases[] = {
      {0.2834, 28.3}, {std::nullopt, 0.0}, {kNaN, 0.0},      {kInfinity, 0.0},
      {1e308, 0.0},   {-0.5, 0.0},         {100.0, 10000.0}, {100.5, 0.0},
  };
  for (const auto& [iv, percent] : cases) {
    EXPECT_EQ(implied_vol_percent({150, 1, 1, {}, iv}), percent) << iv.value_or(-1);
  }
}

TEST(ListedStrike, OnlyPlausiblePricesAreStrikes) {
  EXPECT_EQ(listed_strike({152.5, {}, {}, {}, {}}), 152.5);
  for (double strike : {0.0, -10.0, 1e8, kInfinity, -kInfinity, kNaN}) {
    EXPECT_FALSE(listed_strike({strike, {}, {}, {}, {}})) << strike;
  }
}

TEST(NearestStrikes, DistinctNearestFirstLowerOnTies) {
  std::vector<ChainRow> rows;
  for (double strike : {140.0, 145.0, 150.0, 150.0, 155.0, 160.0, 165.0}) {
    rows.push_back({strike, {}, {}, {}, {}});
  }
  rows.push_back({std::nullopt, 1.0, 1.0, {}, {}});
  // The distances from 152.5 are 2.5 for 150 and 155, 7.5 for 145 and 160, and 12.5 for 140 and
  // 165. Five strikes are returned by default, so the last tie keeps 140 and drops 165.
  EXPECT_EQ(_nearest_strikes(rows, 152.5), (std::vector<double>{150, 155, 145, 160, 140}));
  EXPECT_EQ(_nearest_strikes(rows, 152.5, 2), (std::vector<double>{150, 155}));
  EXPECT_TRUE(_nearest_strikes({}, 152.5).empty());
  EXPECT_TRUE(_nearest_strikes({{std::nullopt, 1.0, 1.0, {}, {}}}, 152.5).empty());
}

class TickerAndPriceTest : public CoreTest {};

TEST_F(TickerAndPriceTest, LastPriceWinsAndIsRounded) {
  market->set_symbol("NVDA", {.last_price = 123.456, .closes = {{99.0}}});
  auto quote = _ticker_and_price("NVDA");
  EXPECT_EQ(quote.price, 123.46);
  EXPECT_NE(quote.feed, nullptr);
  // A usable last price costs a single request: the closes are there but must not be asked for.
  EXPECT_EQ(market->request_log(), (std::vector<std::string>{"NVDA last_price"}));
}

TEST_F(TickerAndPriceTest, FallsBackToTheLastCloseWhenThePriceIsMissing) {
  struct Case {
    std::optional<double> last_price;
    std::optional<Failure> failure;
  };
  const Case cases[] = {{std::nullopt, {}}, {0.0, {}},   {kNaN, {}},     {50.0, Failure{}},
                        {-100.0, {}},       {1e308, {}}, {kInfinity, {}}};
  for (const auto& c : cases) {
    // Two closes show that the latest one is used, and 102.004 that it is rounded. The 50.0 comes
    // with a failure, so it must not be taken.
    market->set_symbol("NVDA", {.last_price = c.last_price,
                                .closes = {{101.0}, {102.004}},
                                .last_price_failure = c.failure});
    EXPECT_EQ(_ticker_and_price("NVDA").price, 102.0);
  }
  EXPECT_TRUE(log.lines().empty());  // a failing last price is not worth a warning
}

TEST_F(TickerAndPriceTest, NoBarsOrNoCloseIsNotFound) {
  market->set_symbol("GONE", {});
  EXPECT_THROW(_ticker_and_price("GONE"), NotFoundError);
  // The latest bar has no close, and the older 10.0 must not stand in for it.
  market->set_symbol("HALF", {.closes = {{10.0}, {std::nullopt}}});
  EXPECT_THROW(_ticker_and_price("HALF"), NotFoundError);
  // A failing request stays a FeedError, so an outage is not reported as an unknown ticker.
  market->set_symbol("DOWN", {.closes_failure = Failure{Failure::Kind::feed, "offline"}});
  EXPECT_THROW(_ticker_and_price("DOWN"), FeedError);
}

TEST_F(TickerAndPriceTest, AnImplausibleCloseIsUnusableData) {
  // 0.004 is above zero but rounds to 0.00. Bars exist for the symbol, so the error is FeedError
  // and not NotFoundError.
  for (double close : {0.0, -100.0, 0.004, 1e308, kInfinity}) {
    market->set_symbol("ODD", {.closes = {{close}}});
    EXPECT_THROW(_ticker_and_price("ODD"), FeedError) << close;
  }
}

}  // namespace
}  // namespace leap::testing
