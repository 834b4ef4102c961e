#ifndef LEAP_COMMON_BLACK_SCHOLES_HPP
#define LEAP_COMMON_BLACK_SCHOLES_HPP

namespace leap {

// A European call under Black-Scholes with a continuous rate and dividend yield.
struct CallInputs {
  double stock = 0.0;           // per share, > 0
  double strike = 0.0;          // per share, > 0
  double years = 0.0;           // > 0
  double volatility = 0.0;      // fraction, > 0
  double rate = 0.0;            // continuous, fraction
  double dividend_yield = 0.0;  // continuous, fraction
};

// Per share; derivatives per unit of their variable (theta per year, vega per 1.0 of
// volatility, rho per 1.0 of rate).
struct CallFigures {
  double value = 0.0;
  double delta = 0.0;
  double gamma = 0.0;
  double theta = 0.0;
  double vega = 0.0;
  double rho = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

double normal_cdf(double x);
double normal_pdf(double x);

// Only for inputs inside the bounds above; the caller answers the limits outside them.
CallFigures black_scholes_call(const CallInputs& in);

// P(S_T > level) for S_T lognormal from `stock` with drift rate - dividend_yield; `level` > 0.
double probability_above(const CallInputs& in, double level);

}  // namespace leap

#endif  // LEAP_COMMON_BLACK_SCHOLES_HPP
