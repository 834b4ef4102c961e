/*
 * Draws a grid of profits as a picture and encodes it as PNG, with a row for each stock price and
 * a column for each date. The public entry adds today's date and the system fonts; the internal
 * one takes both as arguments, computes the grid, draws it and encodes the pixels. Positions are
 * worked out in unscaled chart coordinates, and the canvas is given the picture scale. What is
 * drawn later covers what lies below it, so the order of the drawing steps matters.
 */
#include "leap_chart_detail/chart.hpp"

#include <algorithm>
#include <leap_chart/leap_chart.hpp>

#include "leap_chart_detail/font.hpp"
#include "leap_chart_detail/labels.hpp"
#include "leap_chart_detail/png_encoder.hpp"
#include "leap_chart_detail/setup_date.hpp"
#include "leap_common/numbers.hpp"

namespace leap_chart {
namespace {

constexpr Rgb kBackground = CHART_BACKGROUND;
constexpr Rgb kDarkInk = CHART_DARK_INK;
constexpr Rgb kMutedInk = CHART_MUTED_INK;
constexpr Rgb kDaysInk = CHART_DAYS_INK;
constexpr Rgb kProfitInk = CHART_PROFIT_INK;
constexpr Rgb kLossInk = CHART_LOSS_INK;

constexpr double kTextMargin = 40.0;
constexpr double kRowLabelX = 30.0;
// Labels sit this far above a cell's middle.
constexpr double kLabelRise = 10.0;

constexpr Rgb kHighlight = CHART_HIGHLIGHT;
constexpr int kDateLineWidth = 3;

// A text wider than its column gets a negative offset and sticks out equally on both sides.
void draw_centred(Canvas& canvas, const ChartFont& font, std::string_view text, double left,
                  double width, double y, Rgb ink) {
  canvas.draw_text(font, text, left + (width - font.text_width(text)) / 2, y, ink);
}

}  // namespace

// The picture grows with the rows while its width is fixed: 10 rows give a height of 770. Both
// counts must be above zero, as each is a divisor. Cell sizes stay fractional and are rounded only
// when drawn.
ChartGeometry _geometry(int rows, int columns) {
  ChartGeometry geometry;
  geometry.height = 250 + 52 * rows;
  geometry.cell_width = static_cast<double>(CHART_WIDTH - GRID_LEFT - GRID_RIGHT_MARGIN) / columns;
  geometry.cell_height =
      static_cast<double>(geometry.height - GRID_TOP - GRID_BOTTOM_MARGIN) / rows;
  return geometry;
}

int _snap(double coordinate) {
  return static_cast<int>(leap::round_to(coordinate, 0));
}

// At least one pixel, however small the scale: a length of 0.3 would otherwise round to an empty
// canvas.
int _scaled_length(double length, double scale) {
  return std::max(_snap(length * scale), 1);
}

// The fonts are matched by position, so their order here decides which text gets which size.
ChartFonts _load_fonts(const FontFinder& finder) {
  return {_font(34, true, finder), _font(20, false, finder), _font(18, true, finder),
          _font(17, true, finder), _font(16, true, finder),  _font(14, false, finder)};
}

// Loads the fonts on each call; a caller that draws several charts can load them once and use the
// overload below.
Canvas _draw_chart(const leap::LeapSetup& setup, std::string_view branding, const ProfitGrid& grid,
                   const FontFinder& finder) {
  return _draw_chart(setup, branding, grid, _load_fonts(finder), ChartMarks{});
}

// The grid needs at least one price and one date, and its profits need a row for each price with a
// value for each date: they are indexed without a check.
Canvas _draw_chart(const leap::LeapSetup& setup, std::string_view branding, const ProfitGrid& grid,
                   const ChartFonts& fonts, const ChartMarks& marks, double picture_scale) {
  const int rows = static_cast<int>(grid.prices.size());
  const int columns = static_cast<int>(grid.dates.size());
  const ChartGeometry geometry = _geometry(rows, columns);
  // Only the canvas size is scaled here. The calls below pass the same coordinates at any picture
  // scale.
  Canvas canvas(_scaled_length(CHART_WIDTH, picture_scale),
                _scaled_length(geometry.height, picture_scale), kBackground, picture_scale);

  canvas.draw_text(fonts.title, _title_text(setup), kTextMargin, 28, kDarkInk);
  // Aligned to the right: the text's own width is taken off so that it ends at the margin.
  canvas.draw_text(fonts.brand, branding,
                   CHART_WIDTH - fonts.brand.text_width(branding) - kTextMargin, 34, kMutedInk);
  canvas.draw_text(fonts.subtitle, _subtitle_text(setup, marks.dividend_yield), kTextMargin, 78,
                   kMutedInk);
  canvas.draw_text(fonts.subtitle, LEGEND, kTextMargin, 112, kMutedInk);
  canvas.draw_text(fonts.header, STOCK_PRICE_HEADING, kRowLabelX, GRID_TOP - 44, kDarkInk);

  for (int column = 0; column < columns; ++column) {
    const ColumnDate& date = grid.dates[column];
    const double left = geometry.column_left(column);
    // False for every column when no date line is set, since an empty optional equals no number.
    const bool marked = marks.date_line_column == column;
    draw_centred(canvas, fonts.header, _column_date_label(date, setup.dte), left,
                 geometry.cell_width, GRID_TOP - 45, marked ? kHighlight : kDarkInk);
    draw_centred(canvas, fonts.small, _dte_label(date, setup.dte), left, geometry.cell_width,
                 GRID_TOP - 20, marked ? kHighlight : kDaysInk);
  }

  // One scale for the whole grid, so that equal colours mean equal profits in all cells.
  const double scale = _scale(grid);
  for (int row = 0; row < rows; ++row) {
    const double top = geometry.row_top(row);
    // In a cell 52 high the label starts 16 below the top: half the height less the rise.
    const double label_y = top + geometry.cell_height / 2 - kLabelRise;
    const RowLabel label = _row_label(grid.prices[row], setup.current_price);
    canvas.draw_text(label.is_current ? fonts.header : fonts.cell, label.text, kRowLabelX, label_y,
                     kDarkInk);
    for (int column = 0; column < columns; ++column) {
      const double left = geometry.column_left(column);
      const double profit = grid.profits[row][column];
      // Each edge is rounded from its exact position, not the width once for all. With cells 95.4
      // wide, five widths rounded to 95 would end at 475 instead of 477.
      canvas.draw_cell(_snap(left), _snap(top), _snap(left + geometry.cell_width),
                       _snap(top + geometry.cell_height), _cell_color(profit, scale));
      // A profit of exactly zero takes the profit ink.
      draw_centred(canvas, fonts.cell, _value_label(profit), left, geometry.cell_width, label_y,
                   profit >= 0 ? kProfitInk : kLossInk);
    }
  }

  // Drawn after the cells, which would otherwise paint over the frame. The row after the last one
  // gives the lower edge of the grid.
  if (marks.date_line_column) {
    const double left = geometry.column_left(*marks.date_line_column);
    canvas.draw_frame(_snap(left), GRID_TOP, _snap(left + geometry.cell_width),
                      _snap(geometry.row_top(rows)), kDateLineWidth, kHighlight);
  }

  // Both footers are placed from the bottom, so they move down as rows are added.
  canvas.draw_text(fonts.small, ESTIMATES_FOOTER, kTextMargin, geometry.height - 62, kMutedInk);
  canvas.draw_text(fonts.small, EDUCATIONAL_FOOTER, kTextMargin, geometry.height - 35, kMutedInk);
  return canvas;
}

std::vector<std::uint8_t> _build_profit_chart(const leap::LeapSetup& setup,
                                              std::string_view branding, Date today,
                                              const FontFinder& fonts) {
  const ProfitGrid grid = _profit_grid(setup, today);
  Canvas canvas = _draw_chart(setup, branding, grid, fonts);
  return _encode_png(canvas.pixels());
}

std::vector<std::uint8_t> build_profit_chart(const leap::LeapSetup& setup,
                                             std::string_view branding) {
  return _build_profit_chart(setup, branding, _setup_today(setup), _system_font_finder());
}

}  // namespace leap_chart
