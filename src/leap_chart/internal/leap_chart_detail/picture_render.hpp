#ifndef LEAP_CHART_DETAIL_PICTURE_RENDER_HPP
#define LEAP_CHART_DETAIL_PICTURE_RENDER_HPP

#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <string_view>

#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// The chart's fonts from the system's font files, looked up and loaded on first use and kept for
// the whole process: a worker may still draw with them while static objects are destroyed.
const ChartFonts& _shared_system_fonts();

// render_profit_picture with the date and the fonts given.
ProfitPicture _render_profit_picture(const leap::LeapSetup& setup, const WhatIf& what_if,
                                     double scale, std::string_view branding, Date today,
                                     const ChartFonts& fonts);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_PICTURE_RENDER_HPP
