#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>
#include <limits>
#include <numbers>

#include "leap_common/black_scholes.hpp"

// A bracketed Newton on Jaeckel's normalised price ("By Implication", 2006; "Let's Be Rational",
// 2015): with x = ln(F/K) and s = sigma sqrt(T), the call per sqrt(F K) discounted is
//   b(x, s) = e^(x/2) N(x/s + s/2) - e^(-x/2) N(x/s - s/2),
// and b(x, s) = (e^(x/2) - e^(-x/2)) + b(-x, s), so an in-the-money call is solved as the
// out-of-the-money one of its time value. Below the inflection point s_i = sqrt(2|x|) the price
// is convex and exponentially small, so Newton runs on ln b; above it on the log of the distance
// to the upper bound e^(x/2), which stays accurate where b itself rounds to the bound.

namespace leap {
namespace {

constexpr double kDaysPerYear = 365.0;
constexpr int kMaxIterations = 100;
// Newton converges quadratically here: a step this small leaves an error far below 1e-12.
constexpr double kStepTolerance = 1e-9;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

enum class Side { inside, below_range, above_range };

struct Root {
  Side side = Side::inside;
  double s = 0.0;
};

// b(x, s) = target for x <= 0, with gap = e^(x/2) - target given apart so that it keeps its
// digits; s is searched in [s_min, s_max].
class NormalisedCall {
 public:
  NormalisedCall(double x, double target, double gap)
      : x_(x), up_(std::exp(0.5 * x)), down_(std::exp(-0.5 * x)), target_(target), gap_(gap) {}

  Root solve(double s_min, double s_max) const {
    const double s_inflection = std::sqrt(-2.0 * x_);
    // At s_i, d1 = 0 and d2 = -s_i.
    const double tail = down_ * normal_cdf(-s_inflection);
    const double b_inflection = 0.5 * up_ - tail;
    const bool on_log_price = target_ <= b_inflection;
    const double log_target = std::log(on_log_price ? target_ : gap_);

    double lo = s_min;
    double hi = s_max;
    bool lo_known = false;
    bool hi_known = false;
    double s = start(on_log_price, s_inflection, b_inflection, 0.5 * up_ + tail);
    if (!(s > lo && s < hi)) s = std::sqrt(lo * hi);

    for (int i = 0; i < kMaxIterations; ++i) {
      const double d1 = x_ / s + 0.5 * s;
      const double d2 = x_ / s - 0.5 * s;
      const double vega =
          std::exp(-0.5 * (x_ / s) * (x_ / s) - 0.125 * s * s) / std::sqrt(2.0 * std::numbers::pi);
      bool under = false;  // b(s) below the target
      double step = 0.0;
      if (on_log_price) {
        const double b = up_ * normal_cdf(d1) - down_ * normal_cdf(d2);
        under = b < target_;
        step = -(std::log(b) - log_target) * b / vega;
      } else {
        const double gap = up_ * normal_cdf(-d1) + down_ * normal_cdf(d2);
        under = gap > gap_;
        step = (std::log(gap) - log_target) * gap / vega;
      }
      if (under) {
        if (s >= s_max) return {Side::above_range, s_max};
        lo = s;
        lo_known = true;
      } else {
        if (s <= s_min) return {Side::below_range, s_min};
        hi = s;
        hi_known = true;
      }
      if (std::abs(step) <= kStepTolerance * s) return {Side::inside, std::clamp(s + step, lo, hi)};
      if (lo_known && hi_known && hi - lo <= 4.0 * kEpsilon * hi) return {Side::inside, s};

      double next = s + step;
      if (!(next > lo && next < hi)) {  // off the bracket, or no step to take (NaN)
        if (next <= lo && !lo_known) {
          next = lo;  // the range's edge decides whether the root lies beyond it
        } else if (next >= hi && !hi_known) {
          next = hi;
        } else {
          next = std::sqrt(lo * hi);  // roots span orders of magnitude: bisect the logarithm
        }
      }
      s = next;
    }
    return {Side::inside, s};
  }

 private:
  // Exact at the inflection point, and with the right asymptotics on each side:
  // ln b ~ -x^2 / (2 s^2) as s -> 0 and ln(e^(x/2) - b) ~ -s^2 / 8 as s -> infinity.
  double start(bool on_log_price, double s_inflection, double b_inflection,
               double gap_inflection) const {
    if (on_log_price) {
      return 1.0 / std::sqrt(1.0 / (s_inflection * s_inflection) +
                             2.0 * std::log(b_inflection / target_) / (x_ * x_));
    }
    return std::sqrt(s_inflection * s_inflection + 8.0 * std::log(gap_inflection / gap_));
  }

  double x_;
  double up_;
  double down_;
  double target_;
  double gap_;
};

}  // namespace

std::optional<double> solve_implied_vol(double premium, double stock, double strike, int days,
                                        double dividend_yield) {
  if (!std::isfinite(premium) || !std::isfinite(stock) || !std::isfinite(strike) ||
      !std::isfinite(dividend_yield) || premium <= 0 || stock <= 0 || strike <= 0 || days < 1) {
    return std::nullopt;
  }
  const double years = days / kDaysPerYear;
  const double stock_part = stock * std::exp(-dividend_yield * years);
  const double strike_part = strike * std::exp(-ANALYSIS_RISK_FREE_RATE * years);
  // Both in dollars straight from the inputs, so that neither loses digits to the other.
  const double time_value = premium - std::max(stock_part - strike_part, 0.0);
  const double upper_gap = stock_part - premium;
  if (!(time_value > 0 && upper_gap > 0)) return std::nullopt;

  const double scale = std::sqrt(stock_part) * std::sqrt(strike_part);
  const double x = -std::abs(std::log(stock_part / strike_part));
  const double root_t = std::sqrt(years);
  const Root root = NormalisedCall(x, time_value / scale, upper_gap / scale)
                        .solve(IMPLIED_VOL_MIN * root_t, IMPLIED_VOL_MAX * root_t);
  if (root.side == Side::inside) {
    const double vol = root.s / root_t;
    if (!std::isfinite(vol)) return std::nullopt;
    return std::clamp(vol, IMPLIED_VOL_MIN, IMPLIED_VOL_MAX);
  }

  const double edge = root.side == Side::below_range ? IMPLIED_VOL_MIN : IMPLIED_VOL_MAX;
  const double edge_value = black_scholes_call({.stock = stock,
                                                .strike = strike,
                                                .years = years,
                                                .volatility = edge,
                                                .rate = ANALYSIS_RISK_FREE_RATE,
                                                .dividend_yield = dividend_yield})
                                .value;
  if (std::abs(edge_value - premium) <= IMPLIED_VOL_EDGE_TOLERANCE) return edge;
  return std::nullopt;
}

}  // namespace leap
