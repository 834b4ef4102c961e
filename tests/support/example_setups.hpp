#ifndef LEAP_TESTS_EXAMPLE_SETUPS_HPP
#define LEAP_TESTS_EXAMPLE_SETUPS_HPP

#include <chrono>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>

// The example setups the tests and benchmarks share. The first two are different positions on
// purpose: one out of the money with every figure of the report filled in (the report tests check
// its text line by line), one at the money with only the fields the chart reads (the chart tests
// pin its grid and pixels).
namespace leap::testing {

// The day the two fixed setups count from: their `dte` and the chart's column dates are as of
// this date, which the tests pass as "today".
inline constexpr std::chrono::year_month_day EXAMPLE_TODAY{
    std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{30}};

// NVDA at 140.25, the 150 call 400 days out, 2 contracts, every report figure set by hand (cost,
// breakeven, targets, scenarios), so report tests see exactly these numbers formatted.
inline LeapSetup out_of_the_money_example() {
  LeapSetup s{};
  s.symbol = "NVDA";
  s.current_price = 140.25;
  s.expiration = "2027-01-15";
  s.dte = 400;
  s.strike = 150;
  s.premium = 32.5;
  s.bid = 32.1;
  s.ask = 32.9;
  s.implied_vol = 45.3;
  s.contracts = 2;
  s.total_cost = 6500;
  s.breakeven = 182.5;
  s.intrinsic_value = 0;
  s.time_value = 6500;
  s.cost_pct = 23.2;
  s.target_profits = {
      {10, 154.28, -5644}, {20, 168.3, -2840}, {30, 182.33, -34}, {50, 210.38, 5576}};
  s.profitable_scenarios = {{10, 200.75, 3650}, {25, 228.12, 9124}, {50, 273.75, 18250}};
  return s;
}

// As of EXAMPLE_TODAY: one at-the-money call, a year out, 30 % volatility; only what the chart
// reads is set.
inline LeapSetup at_the_money_example() {
  LeapSetup setup;
  setup.symbol = "NVDA";
  setup.current_price = 150.0;
  setup.expiration = "2026-12-30";
  setup.dte = 365;
  setup.strike = 150.0;
  setup.premium = 20.0;
  setup.implied_vol = 30.0;
  setup.contracts = 1;
  setup.total_cost = 2000.0;
  return setup;
}

// The demo: NVDA at 140.25 with the 150 call 430 days from today's local date (bid 27.50, ask
// 27.92, IV 48 %), 2 contracts evaluated through the core on a fresh fake market data, which it
// leaves installed as the client.
LeapSetup demo_setup();

// A comparison of MAX_COMPARED_ROWS made-up rows of symbol "BIG" at 100.00 (ten expirations of
// 500 strikes, figures varying by row), for the table's filling and sorting.
LeapComparison capped_comparison();

}  // namespace leap::testing

#endif  // LEAP_TESTS_EXAMPLE_SETUPS_HPP
