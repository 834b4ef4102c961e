/*
 * Takes a setup's own as_of date as today, or the local date when as_of is empty or does not
 * parse.
 */
#include "leap_chart_detail/setup_date.hpp"

namespace leap_chart {

leap::Date _setup_today(const leap::LeapSetup& setup) {
  if (!setup.as_of.empty()) {
    if (const auto date = leap::parse_date(setup.as_of)) return *date;
  }
  return leap::today_local();
}

}  // namespace leap_chart
