// The quality of a quote, on rows shaped like the service's. The solved volatilities were worked
// out apart from the code (Black-Scholes by bisection in Python, r = 4 %, 400/365 years).
#include <gtest/gtest.h>

#include <leap/quote_quality.hpp>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace leap::testing {
namespace {

using std::nullopt;

// Trade ages are counted up to this fixed date, so the 20 days expected below do not depend on the
// clock.
constexpr std::chrono::year_month_day kToday{std::chrono::year{2025}, std::chrono::month{2},
                                             std::chrono::day{10}};
const QuoteContext kContext{245.5, 400, kToday, 0.0};

// The trade date is left unset; a test that needs one sets it on the row it gets back.
ChainRow row(double strike, std::optional<double> bid, std::optional<double> ask,
             std::optional<double> last, std::optional<double> iv) {
  ChainRow r;
  r.strike = strike;
  r.bid = bid;
  r.ask = ask;
  r.last_price = last;
  r.implied_volatility = iv;
  return r;
}

std::vector<std::string> names(const QuoteQuality& q) {
  std::vector<std::string> out;
  for (const auto name : flag_names(q)) out.emplace_back(name);
  return out;
}

// An empty solved or model value means that none may be given, not that it goes unchecked.
struct QualityCase {
  const char* what;
  ChainRow row;
  bool live;
  const char* source;
  std::optional<double> solved;  // percent, to 0.05
  std::optional<double> model;
  std::optional<std::string> model_source;
  std::vector<std::string> flags;
};

TEST(QuoteQuality, SaysHowFarEachShapeOfRowCanBeTrusted) {
  const std::vector<QualityCase> cases = {
      {"live, chain IV usable",
       row(200, 63.00, 63.22, 60.0, 0.312),
       true,
       "mid",
       31.20,
       31.2,
       "chain",
       {}},
      {"bid only",
       row(200, 63.0, 0.0, 60.0, 0.312),
       false,
       "bid",
       31.04,
       31.2,
       "chain",
       {"no_live_quote"}},
      {"crossed",
       row(200, 64.0, 63.0, nullopt, 0.312),
       false,
       "mid",
       31.79,
       31.2,
       "chain",
       {"no_live_quote", "crossed_quote"}},
      // A closed session's in-the-money row: a last trade under the model's floor (54.08).
      {"last trade under intrinsic",
       row(200, 0.0, 0.0, 45.95, 1.0000000000000003e-05),
       false,
       "last",
       nullopt,
       nullopt,
       nullopt,
       {"no_live_quote", "last_trade_premium", "iv_unusable", "below_intrinsic"}},
      {"last trade, placeholder IV",
       row(300, 0.0, 0.0, 17.59, 0.125009),
       false,
       "last",
       31.20,
       31.20,
       "solved",
       {"no_live_quote", "last_trade_premium", "iv_unusable"}},
      {"live, stale chain IV",
       row(200, 63.00, 63.22, nullopt, 0.20),
       true,
       "mid",
       31.20,
       20.0,
       "chain",
       {"iv_disagrees"}},
      {"live, no IV at all",
       row(200, 63.00, 63.22, nullopt, nullopt),
       true,
       "mid",
       31.20,
       31.20,
       "solved",
       {"iv_unusable"}},
      {"nothing to price",
       row(200, 0.0, nullopt, nullopt, 0.5),
       false,
       "",
       nullopt,
       50.0,
       "chain",
       {"no_live_quote"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QuoteQuality q = assess_quote(c.row, kContext);
    EXPECT_EQ(q.live_quote, c.live);
    EXPECT_EQ(q.premium_source, c.source);
    // Stops the test before an empty optional is read; the cases after a failing one then do not
    // run.
    ASSERT_EQ(q.solved_iv.has_value(), c.solved.has_value());
    if (c.solved) {
      EXPECT_NEAR(*q.solved_iv, *c.solved, 0.05);
    }
    ASSERT_EQ(q.model_iv.has_value(), c.model.has_value());
    if (c.model) {
      EXPECT_NEAR(*q.model_iv, *c.model, 0.05);
    }
    EXPECT_EQ(q.model_iv_source, c.model_source);
    // The lists are compared element by element, so the order of the flags counts too.
    EXPECT_EQ(names(q), c.flags);
  }
}

// 0.500005 is refused though 0.5 passes further down, so a range check alone cannot tell these
// values from market ones.
TEST(QuoteQuality, KnowsTheServicesPlaceholderVolatilities) {
  for (const double placeholder :
       {1.0000000000000003e-05, 0.500005, 0.250007, 0.125009, 0.062509}) {
    EXPECT_FALSE(usable_chain_iv(placeholder)) << placeholder;
  }
  // The usable range takes in 0.01 but not 0.0099, and 4.99 but not 5.0.
  for (const std::optional<double> implausible :
       std::vector<std::optional<double>>{nullopt, 0.0, 0.0099, 5.0, 7.5, -0.3}) {
    EXPECT_FALSE(usable_chain_iv(implausible));
  }
  for (const double market : {0.01, 0.075, 0.5, 0.48, 4.99}) {
    EXPECT_TRUE(usable_chain_iv(market)) << market;
  }
}

TEST(QuoteQuality, DatesTheLastTradeInNewYork) {
  // Summer (EDT, UTC-4) and winter (EST, UTC-5) on each side of New York's midnight.
  EXPECT_EQ(new_york_date(1751340600), "2025-06-30");  // 2025-07-01 03:30 UTC
  EXPECT_EQ(new_york_date(1751344200), "2025-07-01");  // 04:30 UTC
  EXPECT_EQ(new_york_date(1735705800), "2024-12-31");  // 2025-01-01 04:30 UTC
  // Winter takes off five hours: 05:30 becomes 00:30, while the 04:30 above is still 23:30 on 31
  // December.
  EXPECT_EQ(new_york_date(1735709400), "2025-01-01");  // 05:30 UTC
  // A time before 1970 gives no date, nor does 5e9, which lies in the year 2128.
  EXPECT_EQ(new_york_date(-1), nullopt);
  EXPECT_EQ(new_york_date(5e9), nullopt);

  ChainRow traded = row(200, 0.0, 0.0, 60.0, 0.312);
  traded.last_trade_date = 1737487202;  // 2025-01-21 14:20 in New York
  const QuoteQuality q = assess_quote(traded, kContext);
  EXPECT_EQ(q.last_trade, "2025-01-21");
  // From 21 January to 10 February: 10 days to the end of January and 10 more.
  EXPECT_EQ(q.last_trade_age_days, 20);
  // Not-a-number has to be caught before any conversion to an integer, which would be undefined
  // for it.
  traded.last_trade_date = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(assess_quote(traded, kContext).last_trade, nullopt);
}

}  // namespace
}  // namespace leap::testing
