// solve_implied_vol against QuantLib's Black formula: its implied standard deviation for the same
// premium, and its price at the volatility we answer.
#include <gtest/gtest.h>

#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <string>
#include <vector>

namespace leap::testing {
namespace {

namespace ql = QuantLib;

struct Quote {
  double premium, stock, strike;
  int days;
  double dividend_yield;
};

// Per share, from a call's life at the model's rate: the forward and the discount QuantLib's
// Black formula takes.
struct Forward {
  explicit Forward(const Quote& q)
      : years(q.days / 365.0),
        discount(std::exp(-ANALYSIS_RISK_FREE_RATE * years)),
        forward(q.stock * std::exp((ANALYSIS_RISK_FREE_RATE - q.dividend_yield) * years)) {}
  double years;
  double discount;
  double forward;
};

std::string name_of(const Quote& q) {
  return "premium " + std::to_string(q.premium) + ", S " + std::to_string(q.stock) + ", K " +
         std::to_string(q.strike) + ", days " + std::to_string(q.days) + ", q " +
         std::to_string(q.dividend_yield);
}

// Premiums as a chain lists them, from a day to 1000 days, deep in to deep out of the money,
// volatilities from a few percent to well over 1000 %.
const std::vector<Quote> kQuotes = {
    {58.4, 245.5, 200.0, 400, 0.0},    {27.83, 245.5, 250.0, 400, 0.0},
    {27.83, 245.5, 250.0, 400, 0.005}, {10.0, 100.0, 100.0, 30, 0.0},
    {0.05, 100.0, 150.0, 30, 0.0},     {0.01, 100.0, 200.0, 365, 0.0},
    {52.5, 100.0, 50.0, 365, 0.0},     {0.2, 100.0, 100.0, 1, 0.0},
    {1.0, 100.0, 100.0, 1, 0.0},       {0.02, 100.0, 103.0, 1, 0.0},
    {5.05, 100.0, 95.0, 1, 0.0},       {6.0, 100.0, 95.0, 7, 0.02},
    {30.0, 100.0, 100.0, 1000, 0.015}, {80.0, 100.0, 100.0, 1000, 0.0},
    {95.0, 100.0, 100.0, 30, 0.0},     {12.0, 50.0, 40.0, 730, 0.03},
    {0.5, 20.0, 35.0, 270, 0.0},       {5.0, 1000.0, 1200.0, 100, 0.01},
    {185.0, 400.0, 250.0, 730, 0.0},   {0.35, 12.5, 30.0, 1000, 0.0},
};

TEST(ImpliedVolOracle, MatchesQuantLibsImpliedStandardDeviation) {
  for (const auto& q : kQuotes) {
    SCOPED_TRACE(name_of(q));
    const Forward f(q);
    const double theirs =
        ql::blackFormulaImpliedStdDev(ql::Option::Call, q.strike, f.forward, q.premium, f.discount,
                                      0.0, ql::Null<ql::Real>(), 1e-14, 1000) /
        std::sqrt(f.years);
    const auto ours = solve_implied_vol(q.premium, q.stock, q.strike, q.days, q.dividend_yield);
    ASSERT_TRUE(ours.has_value());
    EXPECT_NEAR(*ours, theirs, 1e-6);
  }
}

TEST(ImpliedVolOracle, QuantLibPricesTheAnswerAtThePremium) {
  for (const auto& q : kQuotes) {
    SCOPED_TRACE(name_of(q));
    const Forward f(q);
    const auto ours = solve_implied_vol(q.premium, q.stock, q.strike, q.days, q.dividend_yield);
    ASSERT_TRUE(ours.has_value());
    const double price = ql::blackFormula(ql::Option::Call, q.strike, f.forward,
                                          *ours * std::sqrt(f.years), f.discount);
    EXPECT_NEAR(price, q.premium, 1e-9 * q.stock);
  }
}

}  // namespace
}  // namespace leap::testing
