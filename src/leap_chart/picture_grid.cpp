/*
 * Computes the profit grid behind a picture and maps its cells to picture pixels, so that a point
 * in the picture can be traced back to a cell. profit_chart_grid runs both steps: _plan_picture
 * applies the what-if and computes the profits, then _chart_grid adds the scaled cell edges.
 * hit_test later needs nothing but those stored edges.
 */
#include "leap_chart_detail/picture_grid.hpp"

#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <stdexcept>

#include "leap_chart_detail/setup_date.hpp"
#include "leap_chart_detail/what_if.hpp"
#include "leap_common/dates.hpp"

namespace leap_chart {
namespace {

// The edge a coordinate lies after: edges[i] <= value < edges[i + 1], or -1.
int interval_of(const std::vector<int>& edges, double value) {
  // The negated comparisons also turn away NaN. The first edge belongs to the grid, the last one
  // does not.
  if (edges.size() < 2 || !(value >= edges.front()) || !(value < edges.back())) return -1;
  // The edges must be in increasing order. With edges 0, 10, 20 a value of 10 finds 20 as the
  // first greater edge, index 2, and so lies in interval 1.
  const auto after = std::upper_bound(edges.begin(), edges.end(), value);
  return static_cast<int>(after - edges.begin()) - 1;
}

}  // namespace

PicturePlan _plan_picture(const leap::LeapSetup& setup, const WhatIf& what_if, Date today) {
  // This call checks both the volatility and the yield, so the lines below can use the yield
  // unchecked.
  PicturePlan plan{_what_if_setup(setup, what_if), {}, {}, {}};
  if (what_if.dividend_yield) {
    // The marks keep the yield in percent for the texts, the options take it as a fraction: 1.5
    // becomes 0.015.
    plan.marks.dividend_yield = what_if.dividend_yield;
    plan.options.dividend_yield = *what_if.dividend_yield / 100.0;
  }
  std::vector<ColumnDate> dates = _dates(setup.dte, 11, today);
  if (what_if.date_line) {
    // Must come before the grid is computed: it changes a column's day, and the profits have to be
    // those of the changed day.
    plan.marks.date_line_column = _place_date_line(dates, *what_if.date_line, setup.dte, today);
  }
  plan.grid = _profit_grid(plan.setup, std::move(dates), plan.options);
  return plan;
}

void _check_scale(double scale) {
  // Written as a negated range so that NaN is refused too.
  if (!(scale > 0.0 && scale <= MAX_PICTURE_SCALE)) {
    throw std::invalid_argument("profit chart: picture scale must be above 0 and at most 4");
  }
}

ChartGrid _chart_grid(const PicturePlan& plan, double scale) {
  _check_scale(scale);
  const ProfitGrid& grid = plan.grid;
  const int rows = static_cast<int>(grid.prices.size());
  const int columns = static_cast<int>(grid.dates.size());
  const ChartGeometry geometry = _geometry(rows, columns);
  // The drawn cell corners, scaled as the drawing is.
  const auto to_picture = [scale](double chart_coordinate) {
    return _snap(_snap(chart_coordinate) * scale);
  };

  ChartGrid out;
  out.scale = scale;
  out.implied_vol = leap::model_iv(plan.setup, plan.options).value_or(plan.setup.implied_vol);
  out.prices = grid.prices;
  out.profits = grid.profits;
  out.date_line_column = plan.marks.date_line_column;
  out.dividend_yield = plan.marks.dividend_yield;
  for (const ColumnDate& date : grid.dates) {
    out.columns.push_back(
        {date.offset, plan.setup.dte - date.offset, leap::format_iso_date(date.date)});
  }
  // One more edge than there are columns: the extra one closes the last cell, and hit_test needs
  // it to tell inside from outside.
  for (int column = 0; column <= columns; ++column) {
    out.column_edges.push_back(to_picture(geometry.column_left(column)));
  }
  for (int row = 0; row <= rows; ++row) out.row_edges.push_back(to_picture(geometry.row_top(row)));
  return out;
}

std::optional<GridCell> hit_test(const ChartGrid& grid, double x, double y) {
  const int column = interval_of(grid.column_edges, x);
  const int row = interval_of(grid.row_edges, y);
  if (column < 0 || row < 0) return std::nullopt;
  return GridCell{row, column};
}

ChartGrid profit_chart_grid(const leap::LeapSetup& setup, const WhatIf& what_if, double scale,
                            std::optional<std::chrono::year_month_day> today) {
  return _chart_grid(_plan_picture(setup, what_if, today.value_or(_setup_today(setup))), scale);
}

}  // namespace leap_chart
