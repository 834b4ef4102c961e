#ifndef LEAP_CHART_DETAIL_GRID_HPP
#define LEAP_CHART_DETAIL_GRID_HPP

#include <compare>
#include <cstdint>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <optional>
#include <vector>

#include "leap_common/dates.hpp"

namespace leap_chart {

using leap::Date;

// The standard normal distribution function (the analysis's).
double _normal_cdf(double value);

// Value of a European call on one share of a stock without dividends (Black-Scholes at
// RISK_FREE_RATE); `volatility` is a fraction. At or past expiry, or with a non-positive stock
// price, strike or volatility, the closed forms without uncertainty.
double _call_value(double stock, double strike, double years, double volatility);

// One column of the chart: whole days from today and the valuation date they give.
struct ColumnDate {
  int offset = 0;
  Date date;
  friend bool operator==(const ColumnDate&, const ColumnDate&) = default;
};

// Distinct day offsets from 0 to `dte` sampled at `count` points (ties to even), each with
// today's local date (or `today`) plus the offset. Throws std::invalid_argument for a negative
// `dte` or a `count` below 2.
std::vector<ColumnDate> _dates(int dte, int count = 11, std::optional<Date> today = std::nullopt);

// Row prices in whole cents, highest first: `count` points from 0.7 to 1.5 times the price with
// the one nearest the price replaced by the price itself, then `additional_upside` further steps
// above. Equal neighbours are kept. Throws std::invalid_argument for a `count` below 2.
std::vector<double> _prices(double current_price, int count = 13, int additional_upside = 10);

// Estimated profit of the whole position, in dollars rounded to cents and never below
// -total_cost, at each row price (outer index) and column date (inner index).
struct ProfitGrid {
  std::vector<ColumnDate> dates;
  std::vector<double> prices;
  std::vector<std::vector<double>> profits;
};

// The grid of a setup as of `today`. Throws std::invalid_argument for a negative `dte` or a
// price, strike, volatility or cost that is not a finite number.
ProfitGrid _profit_grid(const leap::LeapSetup& setup, Date today);

// The grid of a setup over the columns given (offsets from 0 to `dte`), priced with `options`.
ProfitGrid _profit_grid(const leap::LeapSetup& setup, std::vector<ColumnDate> dates,
                        const leap::AnalysisOptions& options = {});

// The largest absolute profit of the grid: the reference for colour strength.
double _scale(const ProfitGrid& grid);

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Fill of a cell: pale to full green for a profit (zero included), pale to full red for a loss,
// by the profit's share of `scale` (divisor at least 1 dollar).
Rgb _cell_color(double profit, double scale);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_GRID_HPP
