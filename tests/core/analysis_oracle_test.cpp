// analyze_setup against an independent implementation (QuantLib's analytic European engine)
// and against finite differences of its own model value, on setups from deep in to deep out
// of the money, one day to 1000 days, 5 % to 300 % volatility, with and without dividends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <ql/exercise.hpp>
#include <ql/instruments/vanillaoption.hpp>
#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <string>
#include <tuple>

#include "leap_common/black_scholes.hpp"
#include "setup_builder.hpp"

namespace leap::testing {
namespace {

namespace ql = QuantLib;

// A contract covers 100 shares, so per-share figures from QuantLib are multiplied by 300 before
// they are compared with position figures.
constexpr int kContracts = 3;
constexpr double kShares = 100.0 * kContracts;

struct Case {
  double strike;  // the stock is at 100
  int dte;
  // Volatility is in percent, so 45 means 45 %, while the dividend yield below is a fraction, so
  // 0.03 means 3 %. QuantLib takes fractions for both, hence the division by 100 in Oracle.
  double iv_pct;
  double dividend_yield;
};

LeapSetup setup_of(const Case& c) {
  return SetupBuilder()
      .expiration("2027-01-15", c.dte)
      .strike(c.strike)
      .premium(7.5)
      .quote(0, 0)  // no quote: the figures at the ask stay out
      .implied_vol(c.iv_pct)
      .contracts(kContracts)
      .build();
}

// QuantLib's figures for one call, the clock fixed so that the maturity is exactly dte / 365.
struct Oracle {
  // The strike is passed apart from the case so that the same market can also price calls struck
  // at the breakeven or at a target price.
  explicit Oracle(const Case& c, double strike)
      : spot(ql::ext::make_shared<ql::SimpleQuote>(100.0)) {
    const ql::Date today(15, ql::January, 2025);
    // The evaluation date is a global setting of QuantLib. It has to match the date the curves
    // start from, or the option's age would depend on the day the test runs.
    ql::Settings::instance().evaluationDate() = today;
    const ql::DayCounter days = ql::Actual365Fixed();
    // A flat forward curve compounds continuously by default, so its discount factor is exp(-rate
    // * years), the convention of the Black-Scholes formula.
    rates = ql::Handle<ql::YieldTermStructure>(
        ql::ext::make_shared<ql::FlatForward>(today, ANALYSIS_RISK_FREE_RATE, days));
    const ql::Handle<ql::YieldTermStructure> dividends(
        ql::ext::make_shared<ql::FlatForward>(today, c.dividend_yield, days));
    const ql::Handle<ql::BlackVolTermStructure> vol(ql::ext::make_shared<ql::BlackConstantVol>(
        today, ql::NullCalendar(), c.iv_pct / 100.0, days));
    const auto process = ql::ext::make_shared<ql::BlackScholesMertonProcess>(
        ql::Handle<ql::Quote>(spot), dividends, rates, vol);
    // The expiry is counted in calendar days from `today`, and Actual365Fixed divides those days
    // by 365, giving the same time as `years`.
    option = ql::ext::make_shared<ql::VanillaOption>(
        ql::ext::make_shared<ql::PlainVanillaPayoff>(ql::Option::Call, strike),
        ql::ext::make_shared<ql::EuropeanExercise>(today + c.dte));
    option->setPricingEngine(ql::ext::make_shared<ql::AnalyticEuropeanEngine>(process));
    years = c.dte / 365.0;
  }
  double discount() const { return rates->discount(years); }

  // Kept as a member because the pricing process observes this quote: a test can set a new stock
  // price and ask the same option for its value again.
  ql::ext::shared_ptr<ql::SimpleQuote> spot;
  ql::Handle<ql::YieldTermStructure> rates;
  ql::ext::shared_ptr<ql::VanillaOption> option;
  double years = 0.0;
};

// 1e-9 relative, or 1e-12 absolute for figures near zero.
::testing::AssertionResult agrees(const char* what, double ours, double theirs) {
  // The relative bound applies to figures above 0.001 in size and the absolute one below that. For
  // a value of 300 the allowance is 3e-7. A NaN on either side fails, since its comparison is
  // false.
  if (std::abs(ours - theirs) <= std::max(1e-9 * std::abs(theirs), 1e-12)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << what << ": ours " << ours << ", QuantLib " << theirs;
}

class AnalysisOracle : public ::testing::TestWithParam<std::tuple<double, int, double, double>> {
 protected:
  // The tuple order is strike, days, volatility, dividend yield, and must match both the fields of
  // Case and the value lists given to Combine.
  Case the_case() const {
    const auto& p = GetParam();
    return {std::get<0>(p), std::get<1>(p), std::get<2>(p), std::get<3>(p)};
  }
};

TEST_P(AnalysisOracle, AgreesWithQuantLib) {
  const Case c = the_case();
  const LeapSetup s = setup_of(c);
  const auto a = analyze_setup(s, {.dividend_yield = c.dividend_yield});
  const Oracle call(c, c.strike);
  const auto& o = *call.option;

  // The model value is per share and is compared as it stands, whereas the Greeks are for the
  // whole position.
  EXPECT_TRUE(agrees("model_value", a.model_value, o.NPV()));
  EXPECT_TRUE(agrees("delta", a.delta, kShares * o.delta()));
  EXPECT_TRUE(agrees("gamma", a.gamma, kShares * o.gamma()));
  EXPECT_TRUE(agrees("theta_per_day", a.theta_per_day, kShares * o.thetaPerDay()));
  // QuantLib gives vega and rho for a change of 1.00 in volatility or rate; a point is one
  // hundredth of that.
  EXPECT_TRUE(agrees("vega_per_point", a.vega_per_point, kShares * o.vega() / 100));
  EXPECT_TRUE(agrees("rho_per_point", a.rho_per_point, kShares * o.rho() / 100));
  // Dividing today's value by the discount factor gives the expected payoff at expiry. The premium
  // is subtracted without interest, and the result is scaled to 300 shares.
  EXPECT_TRUE(agrees("expected_profit", a.expected_profit,
                     (o.NPV() / call.discount() - s.premium) * kShares));

  // P(S_T > level) is the probability that a cash-or-nothing call struck there pays.
  EXPECT_TRUE(agrees("probability_of_profit", a.probability_of_profit,
                     Oracle(c, s.breakeven).option->itmCashProbability()));
  for (std::size_t i = 0; i < s.target_profits.size(); ++i) {
    EXPECT_TRUE(agrees("probability_at_targets", a.probability_at_targets[i],
                       Oracle(c, s.target_profits[i].target_price).option->itmCashProbability()));
  }
}

TEST_P(AnalysisOracle, PayoffCurveTodayIsQuantLibsValueLessTheCost) {
  const Case c = the_case();
  const LeapSetup s = setup_of(c);
  const std::vector<double> prices = {60.0, 100.0, 180.0};
  // With `dte` days left no time has passed, so this curve is today's value at other stock prices.
  const auto curves = payoff_curves(s, {c.dte}, prices, {.dividend_yield = c.dividend_yield});
  ASSERT_EQ(curves.size(), 1u);
  const Oracle call(c, c.strike);
  for (std::size_t i = 0; i < prices.size(); ++i) {
    // Setting the quote notifies the option, so the NPV() call that follows prices it afresh at
    // this stock price.
    call.spot->setValue(prices[i]);
    // A bought call cannot lose more than its cost. The maximum keeps that floor even if a nearly
    // worthless option is valued a rounding error below zero.
    const double theirs = std::max(call.option->NPV() * kShares - s.total_cost, -s.total_cost);
    EXPECT_TRUE(agrees("payoff today", curves[0].profits[i], theirs)) << "at " << prices[i];
  }
}

// Central differences; loose enough for their truncation error and for the rounding `noise` of
// the values they subtract, tight enough for a wrong sign, a missing factor or a formula of the
// wrong variable.
::testing::AssertionResult close_to_difference(const char* what, double analytic, double difference,
                                               double noise) {
  // The first term allows for truncation in proportion to the figure, the second for rounding in
  // the subtracted values, and the last keeps figures near zero from needing an exact match.
  if (std::abs(analytic - difference) <= 1e-4 * std::abs(analytic) + 10 * noise + 1e-9) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << what << ": analytic " << analytic << ", difference " << difference;
}

TEST_P(AnalysisOracle, GreeksAreTheSlopesOfTheModelValue) {
  const Case c = the_case();
  const AnalysisOptions options{.dividend_yield = c.dividend_yield};
  const LeapSetup s = setup_of(c);
  const auto a = analyze_setup(s, options);
  // Each bump goes through the whole of analyze_setup on a copy, so the slopes also cover its
  // conversion of percent and days. The value returned is per share, hence the factor kShares in
  // the differences below.
  const auto value_at = [&](double price, double iv_pct) {
    LeapSetup bumped = s;
    bumped.current_price = price;
    bumped.implied_vol = iv_pct;
    return analyze_setup(bumped, options).model_value;
  };

  // Steps in proportion to the spread of the law, so that each is small in d1 units.
  const double years = c.dte / 365.0;
  // At 45 % and 270 days the step is 0.1 * 0.45 * 0.860 = 0.0387. At 5 % and one day it is about
  // 0.00026, because a fixed step would span too much of such a narrow distribution.
  const double dp = 1e-3 * 100.0 * (c.iv_pct / 100.0) * std::sqrt(years);
  const double up = value_at(100.0 + dp, c.iv_pct);
  const double down = value_at(100.0 - dp, c.iv_pct);
  // Estimates the rounding error of a position value. A first difference divides it by the step
  // and gamma by the step squared, so the same error weighs far more there and gamma gets the
  // wider allowance.
  const double rounding = 1e-15 * kShares * std::max(up, 1e-300);
  EXPECT_TRUE(
      close_to_difference("delta", a.delta, kShares * (up - down) / (2 * dp), rounding / dp));
  EXPECT_TRUE(close_to_difference("gamma", a.gamma,
                                  kShares * (up - 2 * a.model_value + down) / (dp * dp),
                                  rounding / (dp * dp)));

  // The step is in volatility points, 0.045 at 45 %, so the slope is already per point and needs
  // no division by 100.
  const double dv = 1e-3 * c.iv_pct;
  EXPECT_TRUE(close_to_difference(
      "vega_per_point", a.vega_per_point,
      kShares * (value_at(100.0, c.iv_pct + dv) - value_at(100.0, c.iv_pct - dv)) / (2 * dv),
      rounding / dv));

  // Time in whole days only goes through the setup, so the finer steps use the model itself,
  // checked above against QuantLib to be analyze_setup's value.
  const double dt = 1e-3 * years;
  const auto value_in = [&](double t) {
    return black_scholes_call(
               {100.0, c.strike, t, c.iv_pct / 100.0, ANALYSIS_RISK_FREE_RATE, c.dividend_yield})
        .value;
  };
  // Stops the test before theta is checked if the direct model call and analyze_setup disagree,
  // since the differences below would then describe another function.
  ASSERT_DOUBLE_EQ(value_in(years), a.model_value);
  // `t` is the time remaining, which shrinks as days pass, so theta is minus the slope in `t`.
  // Dividing by 365 turns the yearly rate into a daily one.
  EXPECT_TRUE(close_to_difference(
      "theta_per_day", a.theta_per_day,
      -kShares * (value_in(years + dt) - value_in(years - dt)) / (2 * dt) / 365.0,
      rounding / dt / 365.0));
}

// The lists combine to 3 * 3 * 3 * 2 = 54 setups, and each runs through all three tests above.
INSTANTIATE_TEST_SUITE_P(Setups, AnalysisOracle,
                         ::testing::Combine(::testing::Values(40.0, 100.0, 250.0),
                                            ::testing::Values(1, 270, 1000),
                                            ::testing::Values(5.0, 45.0, 300.0),
                                            ::testing::Values(0.0, 0.03)),
                         [](const auto& test) {
                           const auto& p = test.param;
                           // Test names must be unique and may hold only letters, digits and
                           // underscores, so values are written as whole numbers: strike 40, 270
                           // days, 45 % and a yield of 0.03 give K40_Dte270_Iv45_Q3. New values
                           // that differ only after the decimal point would collide.
                           return "K" + std::to_string(static_cast<int>(std::get<0>(p))) + "_Dte" +
                                  std::to_string(std::get<1>(p)) + "_Iv" +
                                  std::to_string(static_cast<int>(std::get<2>(p))) + "_Q" +
                                  std::to_string(static_cast<int>(std::get<3>(p) * 100));
                         });

}  // namespace
}  // namespace leap::testing
