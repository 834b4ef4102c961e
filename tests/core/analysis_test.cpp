#include <gtest/gtest.h>

#include <cmath>
#include <leap/analysis.hpp>
#include <limits>
#include <string>
#include <vector>

#include "example_setups.hpp"
#include "leap_common/black_scholes.hpp"
#include "setup_builder.hpp"

namespace leap::testing {
namespace {

// Published values, each with the rate and dividend yield of its source, and the tolerance of
// its printed digits.
struct Textbook {
  const char* source;
  CallInputs in;
  double value;
  double value_tolerance;
};

class BlackScholesTextbook : public ::testing::TestWithParam<Textbook> {};

TEST_P(BlackScholesTextbook, PricesTheCall) {
  const auto& c = GetParam();
  EXPECT_NEAR(black_scholes_call(c.in).value, c.value, c.value_tolerance) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    PublishedExamples, BlackScholesTextbook,
    ::testing::Values(
        // Hull, Options, Futures and Other Derivatives: the call of 4.76.
        Textbook{"Hull 42/40", {42, 40, 0.5, 0.20, 0.10, 0.0}, 4.76, 0.005},
        // Haug, The Complete Guide to Option Pricing Formulas: 2.1334.
        Textbook{"Haug 60/65", {60, 65, 0.25, 0.30, 0.08, 0.0}, 2.1334, 0.00005},
        // Hull's Greek letters example: 2.40.
        Textbook{"Hull 49/50", {49, 50, 0.3846, 0.20, 0.05, 0.0}, 2.40, 0.005},
        // Hull's index option with a dividend yield of 3 %: 51.83.
        Textbook{"Hull index 930/900", {930, 900, 2.0 / 12, 0.20, 0.08, 0.03}, 51.83, 0.005}),
    [](const auto& test) {
      std::string name;
      for (const char* p = test.param.source; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

TEST(BlackScholesTextbookDetails, MatchesThePrintedIntermediatesAndGreeks) {
  // Hull 42/40: d1 0.7693, d2 0.6278, and the put of 0.81 by parity.
  const CallInputs hull{42, 40, 0.5, 0.20, 0.10, 0.0};
  const auto h = black_scholes_call(hull);
  EXPECT_NEAR(h.d1, 0.7693, 0.00005);
  EXPECT_NEAR(h.d2, 0.6278, 0.00005);
  EXPECT_NEAR(h.value - 42 + 40 * std::exp(-0.10 * 0.5), 0.81, 0.005);

  // Hull's Greek letters: delta 0.522, gamma 0.066, theta -4.31 a year, vega 12.1, rho 8.91.
  const auto g = black_scholes_call({49, 50, 0.3846, 0.20, 0.05, 0.0});
  EXPECT_NEAR(g.delta, 0.522, 0.0005);
  EXPECT_NEAR(g.gamma, 0.066, 0.0005);
  EXPECT_NEAR(g.theta, -4.31, 0.005);
  EXPECT_NEAR(g.vega, 12.1, 0.05);
  EXPECT_NEAR(g.rho, 8.91, 0.005);

  // Hull's index option: d1 0.5444, d2 0.4628 (printed cut, not rounded, to four places).
  const auto index = black_scholes_call({930, 900, 2.0 / 12, 0.20, 0.08, 0.03});
  EXPECT_NEAR(index.d1, 0.5444, 0.0001);
  EXPECT_NEAR(index.d2, 0.4628, 0.0001);

  // Haug's Merton example with a dividend yield: the put of 2.4648, by parity.
  const CallInputs merton{100, 95, 0.5, 0.20, 0.10, 0.05};
  const double put =
      black_scholes_call(merton).value - 100 * std::exp(-0.05 * 0.5) + 95 * std::exp(-0.10 * 0.5);
  EXPECT_NEAR(put, 2.4648, 0.00005);
}

LeapSetup setup_of(double price, double strike, double premium, int dte, double iv, int contracts) {
  return SetupBuilder()
      .price(price)
      .expiration("2027-01-15", dte)
      .strike(strike)
      .premium(premium)
      .implied_vol(iv)
      .contracts(contracts)
      .build();
}

std::vector<double> figures(const PositionAnalysis& a) {
  std::vector<double> all = {
      a.model_value,         a.model_edge,         a.delta,         a.gamma,
      a.theta_per_day,       a.vega_per_point,     a.rho_per_point, a.extrinsic_per_share,
      a.extrinsic_per_month, a.breakeven_move_pct, a.leverage,      a.probability_of_profit,
      a.expected_profit};
  all.insert(all.end(), a.probability_at_targets.begin(), a.probability_at_targets.end());
  return all;
}

TEST(AnalyzeSetup, UsesTheChartModelAndScalesToThePosition) {
  // 2 contracts: 200 shares. In the money by 10, premium 15: 5 of time value per share.
  const LeapSetup s = setup_of(100, 90, 15, 365, 30.0, 2);
  const auto a = analyze_setup(s);
  const auto per_share = black_scholes_call({100, 90, 1.0, 0.30, 0.04, 0.0});

  EXPECT_DOUBLE_EQ(a.model_value, per_share.value);
  EXPECT_DOUBLE_EQ(a.model_edge, per_share.value - 15);
  EXPECT_DOUBLE_EQ(a.delta, 200 * per_share.delta);
  EXPECT_DOUBLE_EQ(a.gamma, 200 * per_share.gamma);
  EXPECT_DOUBLE_EQ(a.theta_per_day, 200 * per_share.theta / 365);
  EXPECT_DOUBLE_EQ(a.vega_per_point, 2 * per_share.vega);
  EXPECT_DOUBLE_EQ(a.rho_per_point, 2 * per_share.rho);
  EXPECT_DOUBLE_EQ(a.extrinsic_per_share, 5);
  // 1000 of time value over 365 days, 30.4375 days a month.
  EXPECT_DOUBLE_EQ(a.extrinsic_per_month, 1000 * 30.4375 / 365);
  EXPECT_DOUBLE_EQ(a.breakeven_move_pct, 5);
  EXPECT_DOUBLE_EQ(a.leverage, a.delta * 100 / 3000);
  EXPECT_DOUBLE_EQ(a.expected_profit, (std::exp(0.04) * per_share.value - 15) * 200);
  EXPECT_TRUE(a.notes.empty());

  // The chart's model at today: value x 100 x contracts - cost, the chart's first column.
  const auto chart_like = black_scholes_call({150, 150, 1.0, 0.30, 0.04, 0.0});
  EXPECT_NEAR(chart_like.value * 100 - 2000, 62.99, 0.005);
}

TEST(AnalyzeSetup, ProbabilitiesFollowTheLognormalLawOfTheModel) {
  const LeapSetup s = setup_of(100, 100, 12, 400, 40.0, 1);
  const auto a = analyze_setup(s);
  const double t = 400 / 365.0;
  const double spread = 0.40 * std::sqrt(t);
  const auto above = [&](double level) {
    return 0.5 * std::erfc(-(std::log(100 / level) + (0.04 - 0.08) * t) / spread / std::sqrt(2.0));
  };
  EXPECT_NEAR(a.probability_of_profit, above(112), 1e-15);
  ASSERT_EQ(a.probability_at_targets.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(a.probability_at_targets[i], above(s.target_profits[i].target_price), 1e-15);
  }
  // Higher targets are less likely.
  EXPECT_GT(a.probability_at_targets[0], a.probability_at_targets[3]);
}

TEST(AnalyzeSetup, ADividendYieldLowersTheCallAndItsDelta) {
  const LeapSetup s = setup_of(100, 100, 12, 400, 40.0, 1);
  const auto plain = analyze_setup(s);
  const auto paying = analyze_setup(s, {.dividend_yield = 0.03});
  const auto expected = black_scholes_call({100, 100, 400 / 365.0, 0.40, 0.04, 0.03});
  EXPECT_DOUBLE_EQ(paying.model_value, expected.value);
  EXPECT_DOUBLE_EQ(paying.delta, 100 * expected.delta);
  EXPECT_LT(paying.model_value, plain.model_value);
  EXPECT_LT(paying.delta, plain.delta);
  EXPECT_LT(paying.probability_of_profit, plain.probability_of_profit);
}

// Where the model has no volatility, no time or no prices: limits, notes, never NaN.
struct Limit {
  const char* name;
  LeapSetup setup;
  double delta;
  double model_value;
  double probability_of_profit;
};

class AnalyzeSetupLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(AnalyzeSetupLimits, AnswersTheLimitWithANote) {
  const auto& c = GetParam();
  const auto a = analyze_setup(c.setup);
  for (double figure : figures(a)) EXPECT_TRUE(std::isfinite(figure)) << c.name;
  EXPECT_FALSE(a.notes.empty());
  EXPECT_DOUBLE_EQ(a.delta, c.delta);
  EXPECT_NEAR(a.model_value, c.model_value, 1e-12);
  EXPECT_EQ(a.probability_of_profit, c.probability_of_profit);
  EXPECT_EQ(a.gamma, 0.0);
  EXPECT_EQ(a.vega_per_point, 0.0);
  EXPECT_EQ(a.probability_at_targets.size(), c.setup.target_profits.size());
}

INSTANTIATE_TEST_SUITE_P(
    Degenerate, AnalyzeSetupLimits,
    ::testing::Values(
        // No volatility: the stock grows at 4 % for a year, 100 -> 104.08.
        Limit{"NoVolatilityInTheMoney", setup_of(100, 90, 15, 365, 0.0, 1), 100.0,
              100 - 90 * std::exp(-0.04), 0.0},
        Limit{"NoVolatilityAboveBreakeven", setup_of(100, 80, 3, 365, 0.0, 1), 100.0,
              100 - 80 * std::exp(-0.04), 1.0},
        Limit{"NoVolatilityOutOfTheMoney", setup_of(100, 120, 2, 365, 0.0, 3), 0.0, 0.0, 0.0},
        Limit{"ExpiresTodayInTheMoney", setup_of(100, 90, 12, 0, 40.0, 2), 200.0, 10.0, 0.0},
        Limit{"ExpiresTodayAboveBreakeven", setup_of(100, 90, 5, 0, 40.0, 1), 100.0, 10.0, 1.0},
        Limit{"ExpiredOutOfTheMoney", setup_of(100, 110, 1, -3, 40.0, 1), 0.0, 0.0, 0.0},
        Limit{"NoStockPrice", setup_of(0, 110, 1, 300, 40.0, 1), 0.0, 0.0, 0.0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AnalyzeSetup, DividesByNothingThatCanBeZero) {
  LeapSetup free_position = setup_of(100, 90, 15, 300, 30.0, 1);
  free_position.total_cost = 0;
  const auto a = analyze_setup(free_position);
  EXPECT_EQ(a.leverage, 0.0);
  EXPECT_FALSE(a.notes.empty());

  // No days left: the time value is spread over one day, not divided by zero.
  const auto expired = analyze_setup(setup_of(100, 90, 15, 0, 30.0, 1));
  EXPECT_DOUBLE_EQ(expired.extrinsic_per_month, 5 * 100 * 30.4375);

  const auto no_price = analyze_setup(setup_of(0, 90, 15, 300, 30.0, 1));
  EXPECT_EQ(no_price.breakeven_move_pct, 0.0);
}

TEST(AnalyzeSetup, NotANumberGivesZerosAndANote) {
  LeapSetup s = setup_of(100, 90, 15, 300, 30.0, 1);
  s.implied_vol = std::numeric_limits<double>::quiet_NaN();
  const auto a = analyze_setup(s);
  for (double figure : figures(a)) EXPECT_EQ(figure, 0.0);
  EXPECT_EQ(a.notes.size(), 1u);
  const auto bad_yield = analyze_setup(setup_of(100, 90, 15, 300, 30.0, 1),
                                       {.dividend_yield = std::numeric_limits<double>::infinity()});
  for (double figure : figures(bad_yield)) EXPECT_EQ(figure, 0.0);
}

TEST(AnalyzeSetup, CostsAtTheAskAndAgainstShares) {
  // The NVDA example: 150 call, ask 32.90, 2 contracts for $6,500 with the stock at 140.25.
  const auto a = analyze_setup(out_of_the_money_example());
  ASSERT_TRUE(a.cost_at_ask && a.breakeven_at_ask);
  EXPECT_DOUBLE_EQ(*a.cost_at_ask, 6580.0);
  EXPECT_DOUBLE_EQ(*a.breakeven_at_ask, 182.9);
  EXPECT_NEAR(a.same_money_shares, 46.3458, 5e-5);  // 6500 / 140.25

  // No ask: nothing filled at it.
  auto no_ask = out_of_the_money_example();
  no_ask.ask = 0;
  EXPECT_FALSE(analyze_setup(no_ask).cost_at_ask);
  EXPECT_FALSE(analyze_setup(no_ask).breakeven_at_ask);

  // At expiry in the money a contract moves like 100 shares: 200 shares at 160.
  LeapSetup expiring = at_the_money_example();
  expiring.current_price = 160;
  expiring.dte = 0;
  expiring.contracts = 2;
  EXPECT_DOUBLE_EQ(analyze_setup(expiring).stock_equivalent_cost, 32000.0);
}

TEST(PayoffCurves, ExpiryTodayAndTheLimits) {
  // 150 call a year out at 30 %, one contract for $2,000; the model's value today at 150 is
  // 20.6299 a share (r 4 %).
  const LeapSetup s = at_the_money_example();
  const auto curves = payoff_curves(s, {0, 365}, {100, 150, 170, 200});
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].days_left, 0);
  EXPECT_EQ(curves[0].profits, (std::vector<double>{-2000, -2000, 0, 3000}));
  EXPECT_EQ(curves[1].days_left, 365);
  EXPECT_NEAR(curves[1].profits[1], 62.99, 0.005);
  // Before expiry the call is worth more than its intrinsic value, and never less than nothing.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_GT(curves[1].profits[i], curves[0].profits[i]);
    EXPECT_GE(curves[1].profits[i], -2000);
  }

  // Without volatility: stock 160 a year out is worth 160 - 150 e^-0.04 = 15.8816.
  LeapSetup flat = s;
  flat.implied_vol = 0;
  EXPECT_NEAR(payoff_curves(flat, {365}, {160})[0].profits[0], -411.84, 0.005);

  // A dividend yield lowers the curve before expiry and leaves expiry alone.
  const auto paying = payoff_curves(s, {0, 365}, {150, 200}, {.dividend_yield = 0.03});
  EXPECT_LT(paying[1].profits[0], curves[1].profits[1]);
  EXPECT_EQ(paying[0].profits[1], 3000);
  EXPECT_TRUE(payoff_curves(s, {}, {150}).empty());
  EXPECT_TRUE(payoff_curves(s, {10}, {})[0].profits.empty());
}

}  // namespace
}  // namespace leap::testing
