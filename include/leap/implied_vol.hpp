#ifndef LEAP_IMPLIED_VOL_HPP
#define LEAP_IMPLIED_VOL_HPP

// The volatility that a call's premium implies under the chart's model.

#include <optional>

namespace leap {

// The range of volatilities (fractions) the solver answers in: far below any stock's and far
// above the service's own placeholders.
inline constexpr double IMPLIED_VOL_MIN = 1e-4;
inline constexpr double IMPLIED_VOL_MAX = 20.0;
// Dollars per share: how near the model at an edge of the range must come to the premium for
// that edge to be the answer.
inline constexpr double IMPLIED_VOL_EDGE_TOLERANCE = 1e-9;

// The volatility (a fraction, unrounded) at which the chart's model -- Black-Scholes for a European
// call, r = ANALYSIS_RISK_FREE_RATE, continuous dividend yield q, T = days / 365 -- prices a call
// at `premium` per share; none when the premium lies outside the model's bounds
// (below max(S e^-qT - K e^-rT, 0) or at/above S e^-qT), or an input is not finite or not positive
// (days < 1 included; q only needs to be finite).
//
// Inside the bounds the answer is the volatility in [IMPLIED_VOL_MIN, IMPLIED_VOL_MAX] that
// reprices the premium, converged to about 1e-12 relative; the premium's own rounding is then the
// limit (deep in the money at low volatility it may hold no digit of time value). Where the exact
// volatility lies outside that range (a premium a hair above the intrinsic bound, or a hair below
// the stock), the answer is the range's nearer edge when the model there comes within
// IMPLIED_VOL_EDGE_TOLERANCE of the premium, and none otherwise: the solver never answers a
// volatility that misses the premium by more than that.
std::optional<double> solve_implied_vol(double premium, double stock, double strike, int days,
                                        double dividend_yield = 0.0);

}  // namespace leap

#endif  // LEAP_IMPLIED_VOL_HPP
