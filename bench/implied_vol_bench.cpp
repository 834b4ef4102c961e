// Implied-volatility solves over the range a chain spans: 1 to 1000 days, N(d1) from 0.02 to 0.98,
// volatilities from 5 % to 300 %, with and without a dividend yield. One solve per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>
#include <vector>

#include "leap_common/black_scholes.hpp"

namespace {

struct Solve {
  double premium, stock, strike;
  int days;
  double dividend_yield;
};

// Prices each quote from a volatility it picks itself, so every premium is a model price for a
// known volatility. The grid is 2 yields by 8 terms by 6 volatilities by 7 values of d1, 672
// quotes in all.
std::vector<Solve> spread_of_quotes() {
  std::vector<Solve> quotes;
  const double stock = 100.0;
  for (const double q : {0.0, 0.03}) {
    for (const int days : {1, 7, 30, 90, 270, 400, 730, 1000}) {
      for (const double vol : {0.05, 0.15, 0.3, 0.6, 1.2, 3.0}) {
        for (const double d1 : {-2.05, -1.28, -0.52, 0.0, 0.52, 1.28, 2.05}) {
          const double years = days / 365.0;
          const double spread = vol * std::sqrt(years);
          const double forward = stock * std::exp((leap::ANALYSIS_RISK_FREE_RATE - q) * years);
          // The definition of d1 solved for the strike, so each chosen d1 is hit whatever the term
          // and volatility. With d1 = 0, 730 days and a volatility of 0.3, spread is about 0.424
          // and the strike is forward * exp(0.09), about 1.094 times the forward.
          const double strike = forward * std::exp(0.5 * spread * spread - d1 * spread);
          const double premium = leap::black_scholes_call({.stock = stock,
                                                           .strike = strike,
                                                           .years = years,
                                                           .volatility = vol,
                                                           .rate = leap::ANALYSIS_RISK_FREE_RATE,
                                                           .dividend_yield = q})
                                     .value;
          quotes.push_back({premium, stock, strike, days, q});
        }
      }
    }
  }
  return quotes;
}

void BM_SolveImpliedVol(benchmark::State& state) {
  const auto quotes = spread_of_quotes();
  std::size_t i = 0;
  for (auto _ : state) {
    const Solve& s = quotes[i];
    benchmark::DoNotOptimize(
        leap::solve_implied_vol(s.premium, s.stock, s.strike, s.days, s.dividend_yield));
    // Walks the quotes in order and starts again after the last, so the time reported is an
    // average over the mix, not the cost of one kind of quote.
    i = i + 1 == quotes.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SolveImpliedVol);

}  // namespace
