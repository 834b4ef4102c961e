#ifndef LEAP_CHART_DETAIL_SETUP_DATE_HPP
#define LEAP_CHART_DETAIL_SETUP_DATE_HPP

#include <leap/leap.hpp>

#include "leap_common/dates.hpp"

namespace leap_chart {

// The day a setup's dte counts from: its `as_of` when that is a date, else today's local date.
// A chart drawn after midnight then still has the columns its setup was evaluated for.
leap::Date _setup_today(const leap::LeapSetup& setup);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_SETUP_DATE_HPP
