/*
 * Builds the numbers behind the chart: sample dates up to expiry, prices around the current one,
 * the profit for each pair, and the cell colours. Dates and prices are made first, because the
 * payoff curves are computed for those exact samples. Colouring takes two steps: the largest
 * profit or loss in the grid is found once, then each cell is shaded against it.
 */
#include "leap_chart_detail/grid.hpp"

#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap_chart/leap_chart.hpp>
#include <stdexcept>

#include "leap_common/black_scholes.hpp"
#include "leap_common/numbers.hpp"

namespace leap_chart {
namespace {

void require_finite(double value, const char* what) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument(std::string("profit chart: ") + what + " is not a finite number");
  }
}

}  // namespace

double _normal_cdf(double value) {
  return leap::normal_cdf(value);
}

// The analysis' model, at the same rate and without dividends.
double _call_value(double stock, double strike, double years, double volatility) {
  return leap::model_call_value(stock, strike, years, volatility);
}

std::vector<ColumnDate> _dates(int dte, int count, std::optional<Date> today) {
  if (dte < 0) throw std::invalid_argument("profit chart: days to expiry below 0");
  // Two samples are the minimum because the spacing divides by count - 1.
  if (count < 2) throw std::invalid_argument("profit chart: fewer than 2 date samples");
  const Date start = today.value_or(leap::today_local());
  std::vector<int> offsets;
  offsets.reserve(count);
  for (int index = 0; index < count; ++index) {
    const double raw = static_cast<double>(dte) * index / (count - 1);
    offsets.push_back(static_cast<int>(leap::round_to(raw, 0)));
  }
  std::sort(offsets.begin(), offsets.end());
  // Short terms round several samples to the same day, and unique only removes neighbours, hence
  // the sort. With 3 days and 11 samples just 4 columns remain, and with 0 days one.
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  std::vector<ColumnDate> dates;
  dates.reserve(offsets.size());
  for (int offset : offsets) dates.push_back({offset, leap::add_days(start, offset)});
  return dates;
}

std::vector<double> _prices(double current_price, int count, int additional_upside) {
  if (count < 2) throw std::invalid_argument("profit chart: fewer than 2 price samples");
  // For a price of 100 and 5 samples the range 70 to 150 has step 20: 70, 90, 110, 130, 150. 90
  // and 110 are equally near, so 90 becomes 100, and the result is 150, 130, 110, 100, 70.
  const double low = current_price * 0.7;
  const double high = current_price * 1.5;
  const double step = (high - low) / (count - 1);

  std::vector<double> prices;
  prices.reserve(count + std::max(additional_upside, 0));
  for (int index = 0; index < count; ++index) {
    prices.push_back(leap::round_to(low + step * index, 2));
  }
  // The rounded entries' own distances decide, so the lower of two equally near ones is replaced.
  std::size_t nearest = 0;
  for (std::size_t index = 1; index < prices.size(); ++index) {
    if (std::abs(prices[index] - current_price) < std::abs(prices[nearest] - current_price)) {
      nearest = index;
    }
  }
  prices[nearest] = leap::round_to(current_price, 2);
  for (int index = 1; index <= additional_upside; ++index) {
    // Extra rows go on above the top at the same step; a negative count adds none.
    prices.push_back(leap::round_to(high + step * index, 2));
  }
  // Highest first, the order that the row search in the fitted chart relies on.
  std::reverse(prices.begin(), prices.end());
  return prices;
}

ProfitGrid _profit_grid(const leap::LeapSetup& setup, Date today) {
  return _profit_grid(setup, _dates(setup.dte, 11, today));
}

ProfitGrid _profit_grid(const leap::LeapSetup& setup, std::vector<ColumnDate> dates,
                        const leap::AnalysisOptions& options) {
  // Stops NaN and infinity before they can spread through the price samples and profits.
  require_finite(setup.current_price, "current price");
  require_finite(setup.strike, "strike");
  require_finite(setup.implied_vol, "implied volatility");
  require_finite(setup.total_cost, "total cost");

  ProfitGrid grid;
  grid.dates = std::move(dates);
  grid.prices = _prices(setup.current_price);
  // The curves choose the model's volatility once: with a dividend it may take a solve.
  std::vector<int> days_left;
  days_left.reserve(grid.dates.size());
  // Offsets count from today, the model wants days remaining: at 300 days to expiry, offset 30
  // becomes 270.
  for (const ColumnDate& column : grid.dates) days_left.push_back(setup.dte - column.offset);
  const auto columns = leap::payoff_curves(setup, days_left, grid.prices, options);
  grid.profits.reserve(grid.prices.size());
  for (std::size_t r = 0; r < grid.prices.size(); ++r) {
    std::vector<double> row;
    row.reserve(columns.size());
    // The curves come one per date, the grid is stored one row per price, so this loop transposes
    // them: column c at price r lands in profits[r][c].
    for (const auto& column : columns) row.push_back(leap::round_to(column.profits[r], 2));
    grid.profits.push_back(std::move(row));
  }
  return grid;
}

double _scale(const ProfitGrid& grid) {
  double scale = 0.0;
  for (const auto& row : grid.profits) {
    // NaN compares false and leaves the maximum as it was. An empty grid gives 0.
    for (double profit : row) scale = std::max(scale, std::abs(profit));
  }
  return scale;
}

Rgb _cell_color(double profit, double scale) {
  // The lower bound of 1 avoids dividing by zero and keeps tiny amounts pale. A profit of 50 at
  // scale 200 has strength 0.25 and gives the colour 187, 228, 202.
  double strength = std::min(std::abs(profit) / std::max(scale, 1.0), 1.0);
  if (!(strength <= 1.0)) strength = 1.0;  // a profit that is not a number gets full colour
  // Channels are positive, so the conversion truncates downwards.
  const auto channel = [strength](double pale, double span) {
    return static_cast<std::uint8_t>(pale - span * strength);
  };
  // Zero counts as a profit. NaN fails this test and takes the loss colours at full strength.
  if (profit >= 0.0) return {channel(229, 165), channel(247, 75), channel(236, 133)};
  return {channel(254, 35), channel(226, 115), channel(226, 105)};
}

}  // namespace leap_chart
