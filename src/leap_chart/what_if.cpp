/*
 * Applies a what-if to the inputs of a chart: a copy of the setup takes the new volatility, and
 * the list of columns takes the chosen day. Both functions check their ranges before they change
 * anything.
 */
#include "leap_chart_detail/what_if.hpp"

#include <cmath>
#include <cstdlib>
#include <leap/analysis.hpp>
#include <stdexcept>
#include <string>

namespace leap_chart {

leap::LeapSetup _what_if_setup(const leap::LeapSetup& setup, const WhatIf& what_if) {
  leap::LeapSetup seen = setup;
  if (what_if.implied_vol) {
    const double volatility = *what_if.implied_vol;
    if (!std::isfinite(volatility) || volatility < 0.0) {
      throw std::invalid_argument(
          "profit chart: what-if implied volatility must be a number of at least 0");
    }
    seen.implied_vol = volatility;
    // The volatility asked for, not the one the quotes gave.
    seen.quality.reset();
  }
  if (what_if.dividend_yield) {
    // The yield is only checked here and does not enter the setup; the caller passes it to the
    // model separately.
    const double yield = *what_if.dividend_yield;
    if (!(yield >= 0.0 && yield <= leap::MAX_DIVIDEND_YIELD_PCT)) {
      throw std::invalid_argument("profit chart: what-if dividend yield must be 0 to " +
                                  std::to_string(int(leap::MAX_DIVIDEND_YIELD_PCT)) + " %");
    }
  }
  return seen;
}

int _place_date_line(std::vector<ColumnDate>& dates, int day, int dte, Date today) {
  if (day < 0 || day > dte) {
    throw std::invalid_argument("profit chart: date line " + std::to_string(day) +
                                " is outside 0 to " + std::to_string(dte) + " days");
  }
  const int last = static_cast<int>(dates.size()) - 1;
  if (day == dates.front().offset) return 0;
  if (day == dates.back().offset) return last;
  // Needs at least one column between the two ends, since the ends are never replaced. With
  // offsets 0, 40, 80, 120 and day 60, both 40 and 80 are 20 away; the strict comparison keeps 40,
  // giving 0, 60, 80, 120.
  int nearest = 1;
  for (int column = 2; column < last; ++column) {
    if (std::abs(dates[column].offset - day) < std::abs(dates[nearest].offset - day)) {
      nearest = column;
    }
  }
  dates[nearest] = {day, leap::add_days(today, day)};
  return nearest;
}

}  // namespace leap_chart
