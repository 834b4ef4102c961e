/*
 * Exercises evaluate_leap_on from the typed symbol to the finished LeapResult. A test puts quote,
 * expirations and chain into the fake market, asks for one contract against the fixture's fixed
 * today, and compares either the setup's figures or the error text. The checks of count, strike
 * and date come before the first request. After them the quote, the expiration list and the chain
 * are read in that order, so an error carries the price once the quote has been read. Warnings are
 * read back through LogCapture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core_fixture.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

class EvaluateTest : public CoreTest {
 protected:
  const std::string expiry = in_days(400);

  // A listed symbol with one expiration 400 days out and the given chain.
  void list(const std::string& symbol, double price, std::vector<ChainRow> chain) {
    // The 30-day expiration has no chain, so the setup must come from the requested one. Listing a
    // symbol again replaces its data, which tests with several chains rely on.
    market->set_symbol(symbol, {.last_price = price,
                                .expirations = {in_days(30), expiry},
                                .chains = {{expiry, std::move(chain)}}});
  }

  LeapResult evaluate(std::string_view symbol, double strike, int contracts = 1) {
    return evaluate_leap_on(symbol, strike, expiry, contracts, today);
  }
};

void expect_targets(const std::vector<PriceTarget>& actual,
                    const std::vector<PriceTarget>& expected) {
  // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from indexing
  // past the end of the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].gain, expected[i].gain) << i;
    EXPECT_EQ(actual[i].target_price, expected[i].target_price) << i;
    EXPECT_EQ(actual[i].profit, expected[i].profit) << i;
  }
}

// The premium is the middle of bid and ask, (1.15 + 1.25) / 2 = 1.20, and the last price of 1.0 is
// not used. One contract costs 120, which is 12% of 100 shares at 10.00. Target profits start from
// the quote: +20% gives 12.00, worth 200 at strike 10, less 120 leaves 80. Profitable scenarios
// start from the breakeven instead: 11.20 + 10% is 12.32, worth 232, less 120 leaves 112.
TEST_F(EvaluateTest, WorkedExample) {
  list("ABC", 10.00, {row(9, 1.9, 2.1), row(10, 1.15, 1.25, 1.0, 0.4532), row(11, 0.8, 0.9)});
  const LeapResult result = evaluate("abc", 10);
  ASSERT_TRUE(result.setup) << result.error;
  EXPECT_EQ(result.symbol, "ABC");
  EXPECT_EQ(result.current_price, 10.0);
  EXPECT_TRUE(result.error.empty());
  EXPECT_FALSE(result.references);
  const LeapSetup& s = *result.setup;
  EXPECT_EQ(s.symbol, "ABC");
  EXPECT_EQ(s.expiration, expiry);
  EXPECT_EQ(s.dte, 400);
  EXPECT_EQ(s.as_of, format_iso_date(today));  // the day the 400 days count from
  EXPECT_EQ(s.strike, 10);
  EXPECT_EQ(s.premium, 1.2);
  EXPECT_EQ(s.bid, 1.15);
  EXPECT_EQ(s.ask, 1.25);
  EXPECT_EQ(s.implied_vol, 45.3);
  EXPECT_EQ(s.contracts, 1);
  EXPECT_EQ(s.total_cost, 120.0);
  EXPECT_EQ(s.intrinsic_value, 0.0);
  EXPECT_EQ(s.time_value, 120.0);
  EXPECT_EQ(s.cost_pct, 12.0);
  EXPECT_EQ(s.breakeven, 11.2);
  expect_targets(s.target_profits,
                 {{10, 11.0, -20.0}, {20, 12.0, 80.0}, {30, 13.0, 180.0}, {50, 15.0, 380.0}});
  expect_targets(s.profitable_scenarios,
                 {{10, 12.32, 112.0}, {25, 14.0, 280.0}, {50, 16.8, 560.0}});
  EXPECT_EQ(market->feeds_opened(), 1);
  // The exact list also shows that no closes are requested when the last price is usable.
  EXPECT_EQ(market->request_log(),
            (std::vector<std::string>{"ABC last_price", "ABC expirations", "ABC calls " + expiry}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EvaluateTest, TheSetupCarriesTheChosenCallsLiquidity) {
  auto chosen = row(10, 1.15, 1.25);
  chosen.open_interest = 2150;
  chosen.volume = 37;
  auto other = row(11, 0.8, 0.9);
  other.open_interest = 9;
  list("ABC", 10.00, {row(9, 1.9, 2.1), chosen, other});
  const LeapResult result = evaluate("ABC", 10);
  ASSERT_TRUE(result.setup) << result.error;
  EXPECT_EQ(result.setup->open_interest, 2150);
  EXPECT_EQ(result.setup->volume, 37);
  ASSERT_TRUE(result.setup->spread_pct);
  EXPECT_NEAR(*result.setup->spread_pct, 8.333, 5e-4);  // 0.10 / 1.20

  // With a bid of zero the call still has a premium, but no spread. Open interest and volume that
  // were not given stay absent rather than turning into 0.
  list("ABC", 10.00, {row(10, 0, 1.25)});
  const LeapResult bare = evaluate("ABC", 10);
  ASSERT_TRUE(bare.setup) << bare.error;
  EXPECT_FALSE(bare.setup->open_interest);
  EXPECT_FALSE(bare.setup->volume);
  EXPECT_FALSE(bare.setup->spread_pct);
}

// At 11, 12 and 13 the 14 strike is worth nothing, so the loss stays at the 50 paid instead of
// growing with the distance. At 15 the call is worth 100, a profit of 50.
TEST_F(EvaluateTest, LossesAreFlooredAtThePremiumPaid) {
  list("ABC", 10.00, {row(14, 0.5, 0.5)});
  // The setup is copied out because the LeapResult that holds it is a temporary and ends with this
  // statement.
  const LeapSetup s = *evaluate("ABC", 14).setup;
  EXPECT_EQ(s.total_cost, 50.0);
  EXPECT_EQ(s.intrinsic_value, 0.0);
  EXPECT_EQ(s.breakeven, 14.5);
  expect_targets(s.target_profits,
                 {{10, 11.0, -50.0}, {20, 12.0, -50.0}, {30, 13.0, -50.0}, {50, 15.0, 50.0}});
  // 14.5 x 1.25 is exactly 18.125: the tie goes to the even digit.
  expect_targets(s.profitable_scenarios,
                 {{10, 15.95, 145.0}, {25, 18.12, 362.0}, {50, 21.75, 725.0}});
}

// Two contracts at strike 10 hold (12 - 10) x 200 = 400 of intrinsic value but cost 1.50 x 200 =
// 300. The difference of -100 is reported as it is, not raised to zero.
TEST_F(EvaluateTest, TimeValueGoesNegativeBelowIntrinsic) {
  list("ABC", 12.00, {row(10, 1.5, 1.5)});
  const LeapSetup s = *evaluate("ABC", 10, 2).setup;
  EXPECT_EQ(s.total_cost, 300.0);
  EXPECT_EQ(s.intrinsic_value, 400.0);
  EXPECT_EQ(s.time_value, -100.0);
}

// The +20% target of 12.00 is also the breakeven, 10.80 + 1.20. Since 10.8 has no exact binary
// form, 12 - 10.8 falls just short of 1.2 and the profit is a tiny negative number before
// rounding.
TEST_F(EvaluateTest, AProfitThatRoundsFromBelowStaysNegativeZero) {
  list("ABC", 10.00, {row(10.8, 1.2, 1.2)});
  const LeapSetup s = *evaluate("ABC", 10.8).setup;
  EXPECT_EQ(s.target_profits[1].target_price, 12.0);
  EXPECT_EQ(s.target_profits[1].profit, 0.0);
  // Negative zero compares equal to 0.0, so the line above passes for both; the sign bit tells
  // them apart.
  EXPECT_TRUE(std::signbit(s.target_profits[1].profit));
}

// 152.50009 is 0.00009 away from the listed strike and matches; 152.5001 is a full ten-thousandth
// away and does not. A match reports 152.5, not the number that was typed.
TEST_F(EvaluateTest, StrikeMatchesWithinATenThousandthAndTakesTheListedStrike) {
  const std::pair<double, bool> cases[] = {
      {152.50009, true}, {152.49991, true}, {152.5, true}, {152.5001, false}, {152.5002, false}};
  list("ABC", 150.00, {row(150, 3, 3.2), row(152.5, 2.0, 2.2), row(155, 1, 1.2)});
  for (const auto& [requested, matches] : cases) {
    const LeapResult result = evaluate("ABC", requested);
    ASSERT_EQ(result.setup.has_value(), matches) << requested;
    if (matches) {
      EXPECT_EQ(result.setup->strike, 152.5);
    }
  }
}

// The second row is nearer to the request (0.00002 against 0.00003), yet the first within
// tolerance wins: 3.10 is the middle of 3.0 and 3.2.
TEST_F(EvaluateTest, FirstOfTwoMatchingRowsIsUsed) {
  list("ABC", 150.00, {row(150, 3.0, 3.2), row(150.00005, 5.0, 5.2)});
  EXPECT_EQ(evaluate("ABC", 150.00003).setup->premium, 3.1);
}

// The message names at most five strikes, ordered by distance from the request. From 152.2 the
// distances are 0.3, 2.2, 2.8, 7.2 and 7.8, so 140 (12.2) and 165 (12.8) are left out.
TEST_F(EvaluateTest, NoMatchNamesTheNearestStrikes) {
  std::vector<ChainRow> chain;
  for (double strike : {140.0, 145.0, 150.0, 155.0, 160.0, 165.0})
    chain.push_back(row(strike, 1, 1));
  // Added last and out of order, so that a list taken in chain order would fail, and so that
  // pop_back below removes this strike.
  chain.push_back(row(152.5, 1, 1));
  list("ABC", 150.00, chain);
  EXPECT_EQ(evaluate("ABC", 152.2).error,
            "That contract isn't listed. Nearest available strikes at " + expiry +
                ": $152.5, $150, $155, $145, $160.");
  chain.pop_back();
  list("ABC", 150.00, chain);
  EXPECT_EQ(evaluate("ABC", 152).error,
            "That contract isn't listed. Nearest available strikes at " + expiry +
                ": $150, $155, $145, $160, $140.");
  // A row without a strike cannot be offered as a nearest one, which leaves the list empty.
  list("ABC", 150.00, {{std::nullopt, 1.0, 1.0, {}, {}}});
  EXPECT_EQ(evaluate("ABC", 152).error,
            "That contract isn't listed. Nearest available strikes at " + expiry + ": none.");
}

// The symbol is trimmed, but the expiration is not: a leading space already breaks the format.
// Today itself does not count as a future date.
TEST_F(EvaluateTest, DateChecksAskForNoMarketData) {
  const std::pair<std::string, std::string> cases[] = {
      {"2027-13-01", "Expiry must use YYYY-MM-DD format."},
      {"15-01-2027", "Expiry must use YYYY-MM-DD format."},
      {" " + in_days(400), "Expiry must use YYYY-MM-DD format."},
      {in_days(0), "Expiry must be a future date."},
      {in_days(-1), "Expiry must be a future date."},
  };
  // The symbol is listed with good data, so an error here can come from the date check alone.
  list("ABC", 10.0, {row(10, 1, 1)});
  for (const auto& [expiration, message] : cases) {
    const LeapResult result = evaluate_leap_on(" abc ", 10, expiration, 1, today);
    EXPECT_EQ(result.error, message) << expiration;
    EXPECT_EQ(result.symbol, "ABC");
    EXPECT_EQ(result.current_price, 0.0);
  }
  EXPECT_EQ(market->requests(), 0);
  EXPECT_EQ(market->feeds_opened(), 0);
}

// NaN needs its own case because it compares false with zero either way, so a plain test for zero
// or less would let it through. Infinity is above zero and must be refused as well.
TEST_F(EvaluateTest, CountAndStrikeOutsideTheirRangeAskForNoMarketData) {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double strike;
    int contracts;
    std::string error;
  } cases[] = {
      {10, MIN_CONTRACTS - 1, "Contracts must be between 1 and 500."},
      {10, -3, "Contracts must be between 1 and 500."},
      {10, MAX_CONTRACTS + 1, "Contracts must be between 1 and 500."},
      {0, 1, "Strike must be a positive number."},
      {-10, 1, "Strike must be a positive number."},
      {std::nan(""), 1, "Strike must be a positive number."},
      {infinity, 1, "Strike must be a positive number."},
  };
  list("ABC", 10.0, {row(10, 1, 1)});
  for (const auto& c : cases) {
    const LeapResult result = evaluate(" abc ", c.strike, c.contracts);
    EXPECT_EQ(result.error, c.error) << c.strike << " x " << c.contracts;
    EXPECT_EQ(result.symbol, "ABC");
    EXPECT_EQ(result.current_price, 0.0);
    EXPECT_FALSE(result.setup);
  }
  // This has to stand before the calls below, which do request data.
  EXPECT_EQ(market->requests(), 0);
  // The limits themselves are accepted.
  EXPECT_TRUE(evaluate("ABC", 10, MIN_CONTRACTS).setup);
  const LeapResult largest = evaluate("ABC", 10, MAX_CONTRACTS);
  ASSERT_TRUE(largest.setup);
  // The 1.0 is the premium, the middle of bid 1 and ask 1.
  EXPECT_EQ(largest.setup->total_cost, 1.0 * SHARES_PER_CONTRACT * MAX_CONTRACTS);
}

// One broken input with the answer it must give. The expected price is 0.0 where the quote fails
// and 10.0 where a later step does; the warning is the single log line, if there is one.
struct ErrorCase {
  const char* name;
  FakeSymbol data;
  std::string expected_error;
  double expected_price;
  std::string expected_warning;  // empty: none
};

TEST_F(EvaluateTest, EveryDataProblemIsAnsweredAsAValue) {
  const std::string other = in_days(500);
  const FakeSymbol good{
      .last_price = 10.0, .expirations = {expiry, other}, .chains = {{expiry, {row(10, 1, 1)}}}};
  // Copies the good symbol and breaks one thing in it, so a case differs from a working request by
  // its own change.
  auto with = [&](auto change) {
    FakeSymbol data = good;
    change(data);
    return data;
  };
  const std::string unavailable(DATA_UNAVAILABLE);
  const ErrorCase cases[] = {
      {"no such ticker", {}, std::string(TICKER_NOT_FOUND), 0.0, ""},
      {"quote fails", with([](FakeSymbol& d) {
         // Without a last price the quote falls back to the closes, so both have to be unusable
         // for it to fail.
         d.last_price.reset();
         d.closes_failure = Failure{Failure::Kind::feed, "timed out"};
       }),
       unavailable, 0.0, "warning: Quote unavailable for ABC: timed out"},
      {"expirations not found", with([](FakeSymbol& d) {
         // Once the quote has been read, not_found no longer means an unknown ticker: the answer
         // is the general one and a warning is logged.
         d.expirations_failure = Failure{Failure::Kind::not_found, "gone"};
       }),
       unavailable, 10.0, "warning: Expirations unavailable for ABC: gone"},
      {"expirations fail otherwise", with([](FakeSymbol& d) {
         d.expirations_failure = Failure{Failure::Kind::other, "bug"};
       }),
       unavailable, 10.0, "warning: Expirations unavailable for ABC: bug"},
      {"not listed", with([&](FakeSymbol& d) { d.expirations = {other}; }),
       "That expiry isn't listed for $ABC. Use /leap ABC to view LEAP expirations.", 10.0, ""},
      {"chain fails", with([&](FakeSymbol& d) {
         d.chain_failures[expiry] = Failure{Failure::Kind::feed, "500"};
       }),
       unavailable, 10.0, "warning: Call chain unavailable for ABC " + expiry + ": 500"},
      {"chain not found", with([&](FakeSymbol& d) {
         d.chain_failures[expiry] = Failure{Failure::Kind::not_found, "none"};
       }),
       unavailable, 10.0, "warning: Call chain unavailable for ABC " + expiry + ": none"},
      {"empty chain", with([&](FakeSymbol& d) { d.chains.clear(); }), unavailable, 10.0, ""},
      {"no usable premium", with([&](FakeSymbol& d) {
         // The requested strike has no price at all. The priced strike 11 is not offered in its
         // place.
         d.chains[expiry] = {row(10, 0, 0, 0), row(11, 1, 1)};
       }),
       unavailable, 10.0, ""},
      {"quote of zero", with([](FakeSymbol& d) {
         d.last_price = 0.0;
         d.closes = {{0.0}};
       }),
       unavailable, 0.0,
       "warning: Quote unavailable for ABC: the market data gives no price above zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for this case, so that its lines do not mix with warnings from the cases
    // before it.
    LogCapture capture;
    market->set_symbol("ABC", c.data);
    const LeapResult result = evaluate(" abc", 10);
    EXPECT_EQ(result.error, c.expected_error);
    EXPECT_EQ(result.current_price, c.expected_price);
    EXPECT_EQ(result.symbol, "ABC");
    EXPECT_FALSE(result.setup);
    EXPECT_FALSE(result.references);
    const auto lines = capture.lines();
    if (c.expected_warning.empty()) {
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.expected_warning});
    }
  }
}

// std::to_string does not pad, so a month or day below 10 loses its zero. Such text still passes
// the date check, but it is compared as text with the listed expirations and finds no match.
TEST_F(EvaluateTest, AnExpiryWithoutLeadingZerosIsNotListed) {
  list("ABC", 10.0, {row(10, 1, 1)});
  const Date date = add_days(today, 400);
  const std::string loose = std::to_string(static_cast<int>(date.year())) + "-" +
                            std::to_string(static_cast<unsigned>(date.month())) + "-" +
                            std::to_string(static_cast<unsigned>(date.day()));
  // If neither month nor day had a leading zero, both texts would be equal and the test would
  // prove nothing.
  ASSERT_NE(loose, expiry);
  const LeapResult result = evaluate_leap_on("ABC", 10, loose, 1, today);
  EXPECT_EQ(result.error,
            "That expiry isn't listed for $ABC. Use /leap ABC to view LEAP expirations.");
  // The price shows that the request got past the date check and read the quote.
  EXPECT_EQ(result.current_price, 10.0);
}

// evaluate_leap takes no date, so the expiration is built from the real local date instead of the
// fixture's fixed today. The contract count is left out too and must come back as 1.
TEST_F(EvaluateTest, PublicEntryPointUsesTodaysLocalDate) {
  const std::string tomorrow = format_iso_date(add_days(today_local(), 1));
  market->set_symbol(
      "ABC",
      {.last_price = 10.0, .expirations = {tomorrow}, .chains = {{tomorrow, {row(10, 1, 1)}}}});
  const LeapResult result = evaluate_leap("abc", 10, tomorrow);
  ASSERT_TRUE(result.setup) << result.error;
  EXPECT_EQ(result.setup->dte, 1);
  EXPECT_EQ(result.setup->contracts, 1);
}

}  // namespace
}  // namespace leap::testing
