// solve_implied_vol: round trips through the library's Black-Scholes, the bounds that answer
// none, and the edges of the range it answers in. QuantLib's figures are in the oracle tests.
#include <gtest/gtest.h>

#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "leap_common/black_scholes.hpp"

namespace leap::testing {
namespace {

constexpr double kStock = 100.0;

double call_value(double stock, double strike, int days, double vol, double dividend_yield) {
  return black_scholes_call({.stock = stock,
                             .strike = strike,
                             .years = days / 365.0,
                             .volatility = vol,
                             .rate = ANALYSIS_RISK_FREE_RATE,
                             .dividend_yield = dividend_yield})
      .value;
}

double call_vega(double stock, double strike, int days, double vol, double dividend_yield) {
  return black_scholes_call({.stock = stock,
                             .strike = strike,
                             .years = days / 365.0,
                             .volatility = vol,
                             .rate = ANALYSIS_RISK_FREE_RATE,
                             .dividend_yield = dividend_yield})
      .vega;
}

// Black-Scholes' price is the difference of two terms of up to the stock's size, so it carries
// rounding of a few ulps of the stock; where 1e-6 of volatility moves it by less than 64 of
// those, the premium cannot tell the volatility to 1e-6 and a round trip there proves nothing.
bool premium_tells_vol(double stock, double strike, int days, double vol, double dividend_yield) {
  const double price_noise = 64.0 * std::numeric_limits<double>::epsilon() * stock;
  return call_vega(stock, strike, days, vol, dividend_yield) * 1e-6 >= price_noise;
}

// The strike at which N(d1) is `n_d1`, given d1 = the standard normal quantile of it.
double strike_at(double d1, int days, double vol, double dividend_yield) {
  const double years = days / 365.0;
  const double spread = vol * std::sqrt(years);
  const double forward = kStock * std::exp((ANALYSIS_RISK_FREE_RATE - dividend_yield) * years);
  return forward * std::exp(0.5 * spread * spread - d1 * spread);
}

TEST(ImpliedVol, RoundTripsThroughTheModelFromDeepInToDeepOutOfTheMoney) {
  // Standard normal quantiles of N(d1) = 0.02, 0.10, 0.30, 0.50, 0.70, 0.90, 0.98.
  const std::vector<double> d1s = {-2.0537489, -1.2815516, -0.5244005, 0.0,
                                   0.5244005,  1.2815516,  2.0537489};
  const std::vector<double> vols = {0.05, 0.1, 0.2, 0.35, 0.6, 1.0, 1.8, 3.0, 10.0};
  const std::vector<int> days_list = {1, 7, 30, 270, 730, 1000};
  const std::vector<double> yields = {0.0, 0.03};
  std::size_t checked = 0;
  for (const double q : yields) {
    for (const int days : days_list) {
      for (const double vol : vols) {
        for (const double d1 : d1s) {
          const double strike = strike_at(d1, days, vol, q);
          if (!premium_tells_vol(kStock, strike, days, vol, q)) continue;
          const double premium = call_value(kStock, strike, days, vol, q);
          SCOPED_TRACE("q " + std::to_string(q) + ", days " + std::to_string(days) + ", vol " +
                       std::to_string(vol) + ", strike " + std::to_string(strike) + ", premium " +
                       std::to_string(premium));
          const auto solved = solve_implied_vol(premium, kStock, strike, days, q);
          ASSERT_TRUE(solved.has_value());
          EXPECT_NEAR(*solved, vol, 1e-6);
          ++checked;
        }
      }
    }
  }
  // Guards the skip rule above: it must leave nearly the whole grid to check.
  EXPECT_GE(10 * checked, 9 * d1s.size() * vols.size() * days_list.size() * yields.size());
}

TEST(ImpliedVol, RoundTripsOnTheStrikesOfARealChain) {
  // A $245.50 stock 400 days out, strikes from $50 to $600 as the service lists them.
  const double stock = 245.5;
  const int days = 400;
  for (const double strike : {50.0, 120.0, 200.0, 245.0, 250.0, 300.0, 400.0, 600.0}) {
    for (const double vol : {0.12, 0.312, 0.55}) {
      // Deep in the money at low volatility the premium is the intrinsic value to the last bit.
      if (!premium_tells_vol(stock, strike, days, vol, 0.005)) continue;
      const double premium = call_value(stock, strike, days, vol, 0.005);
      SCOPED_TRACE("strike " + std::to_string(strike) + ", vol " + std::to_string(vol));
      const auto solved = solve_implied_vol(premium, stock, strike, days, 0.005);
      ASSERT_TRUE(solved.has_value());
      EXPECT_NEAR(*solved, vol, 1e-6);
    }
  }
}

TEST(ImpliedVol, NoneOutsideTheModelsBoundsOrOnUnusableInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // S e^-qT - K e^-rT for S 100, K 50, 365 days: 100 - 50 e^-0.04 = 51.960526...
  const double itm_bound = 100.0 - 50.0 * std::exp(-0.04);
  // S e^-qT for q 3 %, 365 days: 100 e^-0.03 = 97.044553...
  const double stock_bound = 100.0 * std::exp(-0.03);
  struct Case {
    std::string name;
    double premium, stock, strike;
    int days;
    double q;
  };
  const std::vector<Case> cases = {
      {"below the intrinsic bound", 51.0, 100, 50, 365, 0},
      {"at the intrinsic bound", itm_bound, 100, 50, 365, 0},
      {"below the undiscounted intrinsic value", 49.99, 100, 50, 365, 0},
      {"at the discounted stock", stock_bound, 100, 120, 365, 0.03},
      {"above the discounted stock", 98.0, 100, 120, 365, 0.03},
      {"above the stock", 100.5, 100, 120, 365, 0},
      {"zero premium", 0.0, 100, 120, 365, 0},
      {"negative premium", -1.0, 100, 120, 365, 0},
      {"NaN premium", nan, 100, 120, 365, 0},
      {"infinite premium", inf, 100, 120, 365, 0},
      {"NaN stock", 5.0, nan, 120, 365, 0},
      {"zero stock", 5.0, 0, 120, 365, 0},
      {"negative strike", 5.0, 100, -120, 365, 0},
      {"infinite strike", 5.0, 100, inf, 365, 0},
      {"NaN dividend yield", 5.0, 100, 120, 365, nan},
      {"zero days", 5.0, 100, 120, 0, 0},
      {"negative days", 5.0, 100, 120, -3, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(solve_implied_vol(c.premium, c.stock, c.strike, c.days, c.q), std::nullopt) << c.name;
  }
}

TEST(ImpliedVol, EdgesOfTheRangeAnswerTheEdgeOnlyWhenItReachesThePremium) {
  // At the forward, one day: the model moves by far more than 1e-9 dollars between 1e-5 and the
  // lowest volatility answered, and between the highest and 30.
  const double strike = kStock * std::exp(0.04 / 365.0);
  const int days = 1;
  EXPECT_EQ(solve_implied_vol(call_value(kStock, strike, days, 1e-5, 0), kStock, strike, days),
            std::nullopt);
  EXPECT_EQ(solve_implied_vol(call_value(kStock, strike, days, 30.0, 0), kStock, strike, days),
            std::nullopt);

  const auto low = solve_implied_vol(call_value(kStock, strike, days, IMPLIED_VOL_MIN, 0) - 1e-12,
                                     kStock, strike, days);
  ASSERT_TRUE(low.has_value());
  EXPECT_NEAR(*low, IMPLIED_VOL_MIN, 1e-9);
  const auto high = solve_implied_vol(call_value(kStock, strike, days, IMPLIED_VOL_MAX, 0) + 1e-12,
                                      kStock, strike, days);
  ASSERT_TRUE(high.has_value());
  EXPECT_NEAR(*high, IMPLIED_VOL_MAX, 1e-9);

  // Deep in the money the time value at 1e-4 is nil: a cent above intrinsic is a real volatility.
  const double deep_strike = 50.0;
  const double intrinsic = kStock - deep_strike * std::exp(-0.04 * 30 / 365.0);
  const auto cent = solve_implied_vol(intrinsic + 0.01, kStock, deep_strike, 30);
  ASSERT_TRUE(cent.has_value());
  EXPECT_NEAR(call_value(kStock, deep_strike, 30, *cent, 0), intrinsic + 0.01, 1e-9);
}

}  // namespace
}  // namespace leap::testing
