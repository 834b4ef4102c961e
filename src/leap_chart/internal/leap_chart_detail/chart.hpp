#ifndef LEAP_CHART_DETAIL_CHART_HPP
#define LEAP_CHART_DETAIL_CHART_HPP

#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/leap_chart.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "leap_chart_detail/canvas.hpp"
#include "leap_chart_detail/font.hpp"
#include "leap_chart_detail/font_files.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

inline constexpr int GRID_LEFT = 190;
inline constexpr int GRID_TOP = 180;
inline constexpr int GRID_RIGHT_MARGIN = 40;
inline constexpr int GRID_BOTTOM_MARGIN = 100;

// The chart's colours.
inline constexpr Rgb CHART_BACKGROUND{247, 249, 252};
inline constexpr Rgb CHART_DARK_INK{20, 28, 38};
inline constexpr Rgb CHART_MUTED_INK{74, 85, 104};
inline constexpr Rgb CHART_DAYS_INK{90, 100, 116};
inline constexpr Rgb CHART_PROFIT_INK{18, 35, 29};
inline constexpr Rgb CHART_LOSS_INK{70, 22, 22};
// The date line's headings and outline: a blue that reads on both the greens and the reds.
inline constexpr Rgb CHART_HIGHLIGHT{29, 78, 216};

// Where the grid's cells lie for a number of rows and columns.
struct ChartGeometry {
  int height = 0;
  double cell_width = 0.0;
  double cell_height = 0.0;

  double column_left(int column) const { return GRID_LEFT + column * cell_width; }
  double row_top(int row) const { return GRID_TOP + row * cell_height; }
};

ChartGeometry _geometry(int rows, int columns);

// A cell corner to its whole pixel, exact halves to the even neighbour.
int _snap(double coordinate);

// A length of the chart in pixels of a picture drawn at `scale`, at least 1.
int _scaled_length(double length, double scale);

// The six fonts of the chart.
struct ChartFonts {
  ChartFont title;
  ChartFont subtitle;
  ChartFont brand;
  ChartFont header;
  ChartFont cell;
  ChartFont small;
};

ChartFonts _load_fonts(const FontFinder& finder);

// What a picture marks beyond the plain chart.
struct ChartMarks {
  std::optional<int> date_line_column;
  std::optional<double> dividend_yield;  // percent, named in the subtitle
};

// The chart of a computed grid, drawn with the fonts that `fonts` finds.
Canvas _draw_chart(const leap::LeapSetup& setup, std::string_view branding, const ProfitGrid& grid,
                   const FontFinder& fonts);

// The same with fonts already loaded, the marks drawn, on a canvas of the chart's size times
// `picture_scale`.
Canvas _draw_chart(const leap::LeapSetup& setup, std::string_view branding, const ProfitGrid& grid,
                   const ChartFonts& fonts, const ChartMarks& marks, double picture_scale = 1.0);

// build_profit_chart with today's date and the font files given.
std::vector<std::uint8_t> _build_profit_chart(const leap::LeapSetup& setup,
                                              std::string_view branding, Date today,
                                              const FontFinder& fonts);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_CHART_HPP
