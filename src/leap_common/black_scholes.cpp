/*
 * Computes the Black-Scholes value and sensitivities of a call with a continuous dividend yield,
 * and the probability that the stock ends above a level. Rates, yield and volatility are yearly
 * fractions. Stock, strike, level, volatility and years must be above 0, because the formulas take
 * logarithms and divide by volatility times root of time.
 */
#include "leap_common/black_scholes.hpp"

#include <cmath>
#include <numbers>

namespace leap {

// erfc keeps its relative accuracy far into the lower tail, where 1 + erf would cancel.
double normal_cdf(double x) {
  return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

double normal_pdf(double x) {
  return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi);
}

CallFigures black_scholes_call(const CallInputs& in) {
  const double root_t = std::sqrt(in.years);
  const double spread = in.volatility * root_t;
  const double d1 =
      (std::log(in.stock / in.strike) +
       (in.rate - in.dividend_yield + 0.5 * in.volatility * in.volatility) * in.years) /
      spread;
  const double d2 = d1 - spread;
  const double stock_discount = std::exp(-in.dividend_yield * in.years);
  const double strike_discount = std::exp(-in.rate * in.years);
  const double n_d1 = normal_cdf(d1);
  const double n_d2 = normal_cdf(d2);
  const double density = normal_pdf(d1);

  CallFigures f;
  f.d1 = d1;
  f.d2 = d2;
  // With stock and strike 100, volatility 0.2, one year and no rate or yield, d1 is 0.1 and d2 is
  // -0.1, so the value is 100 * (0.5398 - 0.4602), about 7.97.
  f.value = in.stock * stock_discount * n_d1 - in.strike * strike_discount * n_d2;
  f.delta = stock_discount * n_d1;
  f.gamma = stock_discount * density / (in.stock * spread);
  // Change per year as time passes: loss of time value, interest on the strike, and the dividend
  // yield, which works the other way.
  f.theta = -in.stock * stock_discount * density * in.volatility / (2.0 * root_t) -
            in.rate * in.strike * strike_discount * n_d2 +
            in.dividend_yield * in.stock * stock_discount * n_d1;
  // Vega and rho are per 1.00 of volatility or rate; one percentage point is a hundredth of that.
  f.vega = in.stock * stock_discount * density * root_t;
  f.rho = in.strike * in.years * strike_discount * n_d2;
  return f;
}

// With the strike as level this equals normal_cdf(d2) of black_scholes_call.
double probability_above(const CallInputs& in, double level) {
  const double spread = in.volatility * std::sqrt(in.years);
  const double drift =
      (in.rate - in.dividend_yield - 0.5 * in.volatility * in.volatility) * in.years;
  return normal_cdf((std::log(in.stock / level) + drift) / spread);
}

}  // namespace leap
