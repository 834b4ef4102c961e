#ifndef LEAP_TESTS_CHART_CHART_FIXTURES_HPP
#define LEAP_TESTS_CHART_CHART_FIXTURES_HPP

#include <leap/leap.hpp>

#include "example_setups.hpp"
#include "leap_common/dates.hpp"

namespace leap_chart::testing {

// The at-the-money setup the chart tests pin, and the day it counts from.
using leap::testing::at_the_money_example;
using leap::testing::EXAMPLE_TODAY;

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
