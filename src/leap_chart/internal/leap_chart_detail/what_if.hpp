#ifndef LEAP_CHART_DETAIL_WHAT_IF_HPP
#define LEAP_CHART_DETAIL_WHAT_IF_HPP

#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <vector>

#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// The setup as the model and the texts see it: the what-if volatility in place of the setup's.
// Throws std::invalid_argument for a volatility below 0 or not a finite number.
leap::LeapSetup _what_if_setup(const leap::LeapSetup& setup, const WhatIf& what_if);

// Puts the day `day` (0 to `dte`) among the columns and returns its column: 0 and `dte` are the
// first and last column; any other day replaces the offset of the nearest column between them
// (the earlier on a tie), which keeps the offsets increasing. Throws std::invalid_argument for a
// day outside 0..dte.
int _place_date_line(std::vector<ColumnDate>& dates, int day, int dte, Date today);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_WHAT_IF_HPP
