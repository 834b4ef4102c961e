#ifndef LEAP_TESTS_EXAMPLE_SETUPS_HPP
#define LEAP_TESTS_EXAMPLE_SETUPS_HPP

#include <chrono>
#include <leap/leap.hpp>

// The example setups the tests and benchmarks share. The documented examples are two different
// positions on purpose: the result text's is out of the money with every figure worked out, the
// chart's at the money with the fields the chart reads.
namespace leap::testing {

// The day the documented examples were made.
inline constexpr std::chrono::year_month_day EXAMPLE_TODAY{
    std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{30}};

// The result text's documented example: NVDA at 140.25, the 150 call 400 days out, 2 contracts.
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

// The chart's documented example, as of EXAMPLE_TODAY: one at-the-money call, a year out, 30 %
// volatility.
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

}  // namespace leap::testing

#endif  // LEAP_TESTS_EXAMPLE_SETUPS_HPP
