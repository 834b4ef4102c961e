#ifndef LEAP_CHART_PROFIT_PICTURE_HPP
#define LEAP_CHART_PROFIT_PICTURE_HPP

#include <chrono>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/leap_chart.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leap_chart {

// The largest picture scale accepted: 4 times the chart's 1840 pixels is about 30 megapixels.
inline constexpr double MAX_PICTURE_SCALE = 4.0;

// A "what if" on the profit chart. Both empty: the chart exactly as build_profit_chart draws it.
struct WhatIf {
  // Implied volatility in percent (30.0 is 30 %), at least 0, used by the model instead of the
  // setup's `implied_vol`; the subtitle's "IV held at" then shows this value.
  std::optional<double> implied_vol;
  // A day from today, 0 to the setup's `dte`. It takes the place of the nearest column between
  // the first and the last (keeping the number of columns and the layout); 0 and `dte` mark the
  // first and last column. The column's headings are drawn in the highlight colour and the
  // column gets a 3-pixel outline.
  std::optional<int> date_line;
  // A continuous dividend yield in percent a year (1.5 is 1.5 %), 0 to
  // leap::MAX_DIVIDEND_YIELD_PCT: the model prices with it, as the analysis does, and the
  // subtitle names it. Empty: none, as the calculated chart assumes.
  std::optional<double> dividend_yield;

  // No change from the calculated chart.
  bool is_none() const { return !implied_vol && !date_line && !dividend_yield; }
  friend bool operator==(const WhatIf&, const WhatIf&) = default;
};

// A rectangle of picture pixels: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct GridColumn {
  int offset = 0;     // days from today
  int days_left = 0;  // days from this column's date to expiry
  std::string date;   // "YYYY-MM-DD"
};

struct GridCell {
  int row = 0;
  int column = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The valuation grid of a picture and where its cells lie in that picture's pixels.
struct ChartGrid {
  double scale = 1.0;        // picture pixels per pixel of the 1840-pixel-wide chart
  double implied_vol = 0.0;  // percent, as the model used it
  std::vector<GridColumn> columns;
  std::vector<double> prices;                // stock price of each row, dollars, highest first
  std::vector<std::vector<double>> profits;  // [row][column]: whole position, dollars, cents
  // Cell boundaries in picture pixels, columns.size() + 1 and prices.size() + 1 of them: cell
  // (r, c) spans column_edges[c] to column_edges[c + 1] and row_edges[r] to row_edges[r + 1].
  // Neighbouring cells share the white line between them.
  std::vector<int> column_edges;
  std::vector<int> row_edges;
  std::optional<int> date_line_column;   // the column a WhatIf date line marked
  std::optional<double> dividend_yield;  // percent, the WhatIf's, that priced the profits

  PixelRect cell(int row, int column) const {
    return {column_edges[column], row_edges[row], column_edges[column + 1], row_edges[row + 1]};
  }
  // The whole grid, every cell inside it.
  PixelRect outer() const {
    return {column_edges.front(), row_edges.front(), column_edges.back(), row_edges.back()};
  }
};

// Packed 8-bit RGB: `height` rows of 3 * `width` bytes, no padding, top row first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

struct ProfitPicture {
  RgbImage image;
  ChartGrid grid;
};

// What a fitted picture's text is, for reading its layout.
enum class TextRole {
  title,
  brand,
  subtitle,
  legend,
  footer,
  heading,
  date,
  days_left,
  price,
  mark,
  cell
};

// A text a fitted picture drew: its font's em size and its ink's bounding box, in picture pixels.
struct DrawnText {
  TextRole role = TextRole::cell;
  std::string text;
  int size = 0;
  PixelRect ink;
};

struct FittedProfitPicture {
  ProfitPicture picture;
  std::vector<DrawnText> texts;
};

// The smallest em size, in points (picture pixels / pixel ratio), of the cell values, prices and
// dates of a fitted picture: the least it draws them at.
inline constexpr int FITTED_MIN_TEXT = 10;
// From this picture width up (a 1280 x 820 window gives about 660) they are at least 11.
inline constexpr int FITTED_LARGER_TEXT_WIDTH = 560;

// The profit chart laid out for a picture of `width` x `height` pixels (what render_profit_picture
// would show shrunk to that size): the same grid, its cell values, prices and dates at least
// FITTED_MIN_TEXT pixels, the subtitle, legend and footer shortened or left out first where room
// is short, and the rows of today's price, the strike and the breakeven tagged. The grid's
// `scale` is width / CHART_WIDTH, so its cells map as a scaled picture's do. Throws as
// render_profit_picture does, and std::invalid_argument for a side below 100 or above
// CHART_WIDTH * MAX_PICTURE_SCALE. `pixel_ratio` is picture pixels per point of the screen (2 on
// a screen of twice the density): the least text sizes are in points, so they grow with it.
FittedProfitPicture render_fitted_profit_picture(
    const leap::LeapSetup& setup, const WhatIf& what_if, int width, int height,
    double pixel_ratio = 1.0, std::string_view branding = DEFAULT_BRANDING,
    std::optional<std::chrono::year_month_day> today = {});

// The profit chart as pixels, drawn directly at `scale` (1.0: 1840 x 1446; 0.5: 920 x 723; each
// side rounded to the nearest pixel), with its grid. `today` defaults to the local date. Font
// files are looked up once per process and shared. Safe to call from any thread.
// Throws std::invalid_argument for a scale outside (0, MAX_PICTURE_SCALE], a negative or
// non-finite what-if volatility, a date line outside 0..dte, and whatever build_profit_chart
// rejects; passes on failures of the drawing library.
ProfitPicture render_profit_picture(const leap::LeapSetup& setup, const WhatIf& what_if = {},
                                    double scale = 1.0,
                                    std::string_view branding = DEFAULT_BRANDING,
                                    std::optional<std::chrono::year_month_day> today = {});

// The grid alone, as render_profit_picture gives it, without drawing.
ChartGrid profit_chart_grid(const leap::LeapSetup& setup, const WhatIf& what_if = {},
                            double scale = 1.0,
                            std::optional<std::chrono::year_month_day> today = {});

// The picture as a PNG file, encoded as build_profit_chart encodes: a picture rendered at scale
// 1.0 without a what-if gives build_profit_chart's bytes. Throws std::invalid_argument when the
// pixels do not fill width x height.
std::vector<std::uint8_t> encode_picture_png(const RgbImage& image);

// The cell under a point in picture pixels (the pixel (x, y) spans x to x + 1), or nullopt
// outside the grid.
std::optional<GridCell> hit_test(const ChartGrid& grid, double x, double y);

// The grid as CSV: a header line "Stock price" and the column dates (YYYY-MM-DD), then one line
// per row: its price and profits in dollars with two decimals, no grouping. LF line ends; a
// field is quoted only when it holds a comma, quote or line break.
std::string grid_csv(const ChartGrid& grid);

}  // namespace leap_chart

#endif  // LEAP_CHART_PROFIT_PICTURE_HPP
