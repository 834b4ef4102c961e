#ifndef LEAP_IMPLIED_VOL_HPP
#define LEAP_IMPLIED_VOL_HPP

#include <optional>

namespace leap {

// The volatility (a fraction, unrounded) at which the chart's model -- Black-Scholes for a European
// call, r = ANALYSIS_RISK_FREE_RATE, continuous dividend yield q, T = days / 365 -- prices a call
// at `premium` per share; none when the premium lies outside the model's bounds
// (below max(S e^-qT - K e^-rT, 0) or at/above S e^-qT), or an input is not finite or not positive
// (days < 1 included).
std::optional<double> solve_implied_vol(double premium, double stock, double strike, int days,
                                        double dividend_yield = 0.0);

}  // namespace leap

#endif  // LEAP_IMPLIED_VOL_HPP
