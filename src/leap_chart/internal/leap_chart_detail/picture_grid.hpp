#ifndef LEAP_CHART_DETAIL_PICTURE_GRID_HPP
#define LEAP_CHART_DETAIL_PICTURE_GRID_HPP

#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>

#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// What a picture shows: the setup as the model sees it, its grid and its marks.
struct PicturePlan {
  leap::LeapSetup setup;
  ProfitGrid grid;
  ChartMarks marks;
  leap::AnalysisOptions options;  // the what-if's dividend yield, as a fraction
};

// Throws std::invalid_argument for a what-if or setup without a defined grid.
PicturePlan _plan_picture(const leap::LeapSetup& setup, const WhatIf& what_if, Date today);

// Throws std::invalid_argument for a scale outside (0, MAX_PICTURE_SCALE].
void _check_scale(double scale);

// The plan's grid with its cells in the pixels of a picture drawn at `scale`.
ChartGrid _chart_grid(const PicturePlan& plan, double scale);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_PICTURE_GRID_HPP
