#ifndef LEAP_TESTS_CHART_CHART_FIXTURES_HPP
#define LEAP_TESTS_CHART_CHART_FIXTURES_HPP

#include <chrono>
#include <leap/leap.hpp>

#include "leap_common/dates.hpp"

namespace leap_chart::testing {

// The day the documented worked example was made.
inline const leap::Date kExampleToday{std::chrono::year{2025}, std::chrono::month{12},
                                      std::chrono::day{30}};

// The documented worked example: one at-the-money call, a year out, 30 % volatility.
inline leap::LeapSetup worked_example() {
  leap::LeapSetup setup;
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

// A long-dated call of several contracts, far from the example in every figure.
inline leap::LeapSetup long_dated_setup() {
  leap::LeapSetup setup;
  setup.symbol = "MSFT";
  setup.current_price = 412.37;
  setup.expiration = "2027-11-30";
  setup.dte = 700;
  setup.strike = 420.0;
  setup.premium = 71.45;
  setup.implied_vol = 27.4;
  setup.contracts = 7;
  setup.total_cost = 50015.0;
  return setup;
}

}  // namespace leap_chart::testing

#endif  // LEAP_TESTS_CHART_CHART_FIXTURES_HPP
