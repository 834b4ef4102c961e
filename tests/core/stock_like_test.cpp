/*
 * Checks two choices over lists of calls, both of which answer with an index into the list or with
 * nothing. The stock-like pick looks at calls that can be traded near their quote and show a delta
 * of at least 0.70, and takes the one with the least time value per month. The other pick takes
 * the strike closest to the stock price. Both keep the first of equals, so the order of the list
 * matters.
 */
#include <gtest/gtest.h>

#include <leap/analysis.hpp>
#include <optional>
#include <vector>

namespace leap::testing {
namespace {

// A tradable row (a live quote, no liquidity figures) with a position delta in shares and a
// time value per month in dollars.
ComparedCall row(double delta_shares, double extrinsic_per_month) {
  // Open interest, spread percentage and quality stay as the type leaves them; a case that needs
  // one sets it through with().
  ComparedCall call;
  call.bid = 10.0;
  call.ask = 10.2;
  call.analysis.delta = delta_shares;
  call.analysis.extrinsic_per_month = extrinsic_per_month;
  return call;
}

// Takes the call by value and returns the changed copy. A plain function pointer is enough because
// the lambdas passed in capture nothing.
ComparedCall with(ComparedCall call, void (*change)(ComparedCall&)) {
  change(call);
  return call;
}

TEST(StockLikePick, ComparesTheDeltaAsShown) {
  // 69.51 shares reads 0.70, 69.49 reads 0.69.
  EXPECT_DOUBLE_EQ(shown_delta(row(69.51, 0)), 0.70);
  EXPECT_DOUBLE_EQ(shown_delta(row(69.49, 0)), 0.69);

  struct Case {
    const char* what;
    std::vector<ComparedCall> rows;
    std::optional<std::size_t> pick;
  };
  // In the untradable cases the doubtful row costs 5.0 a month against 30.0, so it would win if it
  // were not passed over.
  const Case cases[] = {
      {"no rows", {}, std::nullopt},
      {"none reads 0.70", {row(69.49, 1.0), row(50.0, 0.5)}, std::nullopt},
      {"a row that reads 0.70 counts", {row(69.49, 1.0), row(69.51, 9.0)}, 1},
      {"least time value per month wins", {row(90.0, 30.0), row(80.0, 12.5), row(75.0, 20.0)}, 1},
      {"a cheaper row under 0.70 is passed over", {row(95.0, 40.0), row(60.0, 1.0)}, 0},
      {"the first of equals", {row(71.0, 10.0), row(99.0, 10.0)}, 0},
      // Only a row a buyer could trade near its quote: the cheaper rows here cannot be.
      {"no live quote",
       {row(90.0, 30.0), with(row(90.0, 5.0), [](ComparedCall& c) { c.ask = 0; })},
       0},
      {"a crossed quote",
       {row(90.0, 30.0), with(row(90.0, 5.0), [](ComparedCall& c) { c.bid = 11.0; })},
       0},
      {"thin",
       {row(90.0, 30.0), with(row(90.0, 5.0), [](ComparedCall& c) { c.open_interest = 99; })},
       0},
      {"wide",
       {row(90.0, 30.0), with(row(90.0, 5.0), [](ComparedCall& c) { c.spread_pct = 10.5; })},
       0},
      {"not priced",
       {row(90.0, 30.0), with(row(90.0, 5.0), [](ComparedCall& c) { c.analysis.priced = false; })},
       0},
      {"the quality's verdict on the quote",
       {with(row(90.0, 5.0),
             [](ComparedCall& c) {
               // The bid of 10.0 and ask of 10.2 are still in place; a quality that says the quote
               // is not live overrules them.
               c.quality = QuoteQuality{};  // not live
             })},
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(stock_like_pick(c.rows), c.pick) << c.what;
}

TEST(NearestTheMoney, FirstOfTheNearestStrikesSkippingRowsWithout) {
  struct Case {
    const char* what;
    std::vector<std::optional<double>> strikes;
    double price;
    std::optional<std::size_t> nearest;
  };
  const Case cases[] = {
      {"no calls", {}, 100, std::nullopt},
      {"no strikes", {std::nullopt, std::nullopt}, 100, std::nullopt},
      {"the nearest", {80, 95, 110, 120}, 100, 1},
      {"the first of two equally near", {90, 110}, 100, 0},
      {"a row without a strike is passed over", {std::nullopt, 130, 101}, 100, 2},
      {"above every strike", {50, 60}, 500, 1},
  };
  for (const auto& c : cases) {
    // The accessor returns an element's strike, here the element itself. A row without one is
    // skipped but still counts for the index, so 101 is found at 2.
    EXPECT_EQ(nearest_the_money(c.strikes, c.price, [](auto strike) { return strike; }), c.nearest)
        << c.what;
  }
}

}  // namespace
}  // namespace leap::testing
