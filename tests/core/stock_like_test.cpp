/*
 * Checks which compared call is picked as most like owning the stock. Rows are built from a delta
 * and a monthly time value, and stock_like_pick returns the index of the cheapest row whose delta,
 * rounded as on screen, reaches 0.70, or nothing.
 */
#include <gtest/gtest.h>

#include <leap/analysis.hpp>
#include <optional>
#include <vector>

namespace leap::testing {
namespace {

// A row with a position delta in shares and a time value per month in dollars.
ComparedCall row(double delta_shares, double extrinsic_per_month) {
  ComparedCall call;
  call.analysis.delta = delta_shares;
  call.analysis.extrinsic_per_month = extrinsic_per_month;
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
  const Case cases[] = {
      {"no rows", {}, std::nullopt},
      {"none reads 0.70", {row(69.49, 1.0), row(50.0, 0.5)}, std::nullopt},
      {"a row that reads 0.70 counts", {row(69.49, 1.0), row(69.51, 9.0)}, 1},
      {"least time value per month wins", {row(90.0, 30.0), row(80.0, 12.5), row(75.0, 20.0)}, 1},
      {"a cheaper row under 0.70 is passed over", {row(95.0, 40.0), row(60.0, 1.0)}, 0},
      {"the first of equals", {row(71.0, 10.0), row(99.0, 10.0)}, 0},
  };
  // With 90, 80 and 75 shares all three rows qualify, so the lowest monthly time value, 12.5 at
  // index 1, decides. On a tie the earlier index stays.
  for (const auto& c : cases) EXPECT_EQ(stock_like_pick(c.rows), c.pick) << c.what;
}

}  // namespace
}  // namespace leap::testing
