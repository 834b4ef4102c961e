/*
 * Checks the profit picture, the grid that describes it, the what-if options and the CSV export
 * against one another. A setup and a WhatIf give a ChartGrid of edges, dates, prices and profits;
 * rendering returns that grid together with the RGB image, so tests can look up a cell in the grid
 * and then read its pixels. At full scale the encoded picture must equal the separately built
 * chart byte for byte. Most tests pass EXAMPLE_TODAY, because dates taken from the clock would
 * change the expected values from day to day.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <leap_chart/leap_chart.hpp>
#include <leap_chart/profit_picture.hpp>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "chart_fixtures.hpp"
#include "decoded_png.hpp"
#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/labels.hpp"
#include "leap_chart_detail/picture_grid.hpp"
#include "leap_chart_detail/picture_render.hpp"

namespace leap_chart {
namespace {

using testing::at_the_money_example;
using testing::decode_png;
using testing::DecodedPng;
using testing::EXAMPLE_TODAY;
using testing::long_dated_setup;

constexpr Rgb kHighlight{29, 78, 216};
constexpr Rgb kWhite{255, 255, 255};

// Fixes the day, the branding and the shared system fonts, so that pictures differ just by setup,
// what-if and scale.
ProfitPicture picture_of(const leap::LeapSetup& setup, const WhatIf& what_if = {},
                         double scale = 1.0) {
  return _render_profit_picture(setup, what_if, scale, DEFAULT_BRANDING, EXAMPLE_TODAY,
                                _shared_system_fonts());
}

ChartGrid grid_of(const leap::LeapSetup& setup, const WhatIf& what_if = {}, double scale = 1.0) {
  return profit_chart_grid(setup, what_if, scale, EXAMPLE_TODAY);
}

// The image is packed at three bytes a pixel with no padding between rows: in a picture 1840 wide,
// pixel (1, 1) starts at byte (1840 + 1) * 3 = 5523. There is no range check, so callers must stay
// inside the image.
Rgb pixel(const RgbImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// Losses count by their size, so the result is the one scale that gains and losses share when
// cells are coloured. It covers the whole grid and has to be known before the first cell colour
// can be worked out.
double largest_profit(const ChartGrid& grid) {
  double scale = 0.0;
  for (const auto& row : grid.profits) {
    for (double profit : row) scale = std::max(scale, std::abs(profit));
  }
  return scale;
}

// Changes dte alone; premium, cost and the other fields stay those of the example.
leap::LeapSetup with_days(int dte) {
  leap::LeapSetup setup = at_the_money_example();
  setup.dte = dte;
  return setup;
}

TEST(ProfitPicture, AtFullScaleEncodesToTheChartsOwnBytes) {
  for (const leap::LeapSetup& setup : {at_the_money_example(), with_days(1), long_dated_setup()}) {
    // Comparing encoded bytes is stricter than comparing pixels: the RGB image and the chart must
    // also pass through compression in the same way.
    EXPECT_EQ(encode_picture_png(picture_of(setup).image),
              _build_profit_chart(setup, DEFAULT_BRANDING, EXAMPLE_TODAY, _system_font_finder()))
        << setup.dte << " days";
  }
  // Without any font file, too.
  const ProfitPicture builtin =
      _render_profit_picture(at_the_money_example(), {}, 1.0, DEFAULT_BRANDING, EXAMPLE_TODAY,
                             _load_fonts(_font_finder_over({})));
  EXPECT_EQ(encode_picture_png(builtin.image),
            _build_profit_chart(at_the_money_example(), DEFAULT_BRANDING, EXAMPLE_TODAY,
                                _font_finder_over({})));
}

// A setup that says which day its dte counts from is drawn from that day, whatever the clock
// says now: a calculation that straddles midnight reads the cells it drew.
TEST(ChartGridGeometry, ColumnsCountFromTheSetupsDate) {
  leap::LeapSetup setup = at_the_money_example();
  setup.as_of = "2025-12-30";
  // No day is passed here, so these fixed dates hold only if as_of is used in place of the clock.
  const ChartGrid grid = profit_chart_grid(setup);
  EXPECT_EQ(grid.columns[0].date, "2025-12-30");
  EXPECT_EQ(grid.columns[1].date, "2026-02-04");
  EXPECT_EQ(grid.columns[10].date, "2026-12-30");
  EXPECT_EQ(build_profit_chart(setup),
            _build_profit_chart(setup, DEFAULT_BRANDING, EXAMPLE_TODAY, _system_font_finder()));
  // Day 36 is already the offset of column 1, so the line marks that column without moving it.
  EXPECT_EQ(profit_chart_grid(setup, {.date_line = 36}).date_line_column, 1);
  // Given explicitly, a day still wins.
  EXPECT_EQ(profit_chart_grid(setup, {}, 1.0,
                              std::chrono::year_month_day{std::chrono::year{2026} / 1 / 2})
                .columns[0]
                .date,
            "2026-01-02");
}

TEST(ProfitPicture, PublicRenderOfTodayIsTheChartOfToday) {
  const leap::LeapSetup setup = at_the_money_example();
  EXPECT_EQ(encode_picture_png(render_profit_picture(setup).image), build_profit_chart(setup));
  // A what-if that changes nothing draws nothing new.
  EXPECT_EQ(encode_picture_png(render_profit_picture(setup, {.implied_vol = 30.0}).image),
            build_profit_chart(setup));
}

TEST(ProfitPicture, DrawsStraightAtTheScaleAsked) {
  // Each edge is scaled and rounded on its own. At 0.38 the width 1840 becomes 699.2 and so 699,
  // the height 1446 becomes 549.48 and so 549, and the grid's bottom 1346 becomes 511.48 and so
  // 511.
  const struct {
    double scale;
    int width, height;
    PixelRect outer;
  } cases[] = {
      {1.0, 1840, 1446, {190, 180, 1800, 1346}},
      {0.5, 920, 723, {95, 90, 900, 673}},
      {2.0, 3680, 2892, {380, 360, 3600, 2692}},
      {0.38, 699, 549, {72, 68, 684, 511}},
  };
  for (const auto& c : cases) {
    const ProfitPicture picture = picture_of(at_the_money_example(), {}, c.scale);
    EXPECT_EQ(picture.image.width, c.width) << c.scale;
    EXPECT_EQ(picture.image.height, c.height) << c.scale;
    EXPECT_EQ(picture.image.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
    EXPECT_EQ(picture.grid.outer(), c.outer) << c.scale;
    EXPECT_EQ(picture.grid.scale, c.scale);
  }
}

TEST(ChartGridGeometry, CellsLieOnTheDrawnBoundaries) {
  const ChartGrid grid = grid_of(at_the_money_example());
  // There is one more edge than there are columns or rows. The 1610 pixels between 190 and 1800 do
  // not divide by 11, so edges are rounded from steps of about 146.36 and widths vary between 146
  // and 147. Rounding the position and not the width keeps the error from adding up.
  EXPECT_EQ(grid.column_edges,
            (std::vector<int>{190, 336, 483, 629, 775, 922, 1068, 1215, 1361, 1507, 1654, 1800}));
  EXPECT_EQ(grid.row_edges,
            (std::vector<int>{180, 231, 281, 332, 383, 433,  484,  535,  586,  636,  687,  738,
                              788, 839, 890, 940, 991, 1042, 1093, 1143, 1194, 1245, 1295, 1346}));
  // Row comes first, then column. The left and top are edges 10 and 18, and the right and bottom
  // are the next edges, 11 and 19.
  EXPECT_EQ(grid.cell(18, 10), (PixelRect{1654, 1093, 1800, 1143}));
}

TEST(ChartGridGeometry, CellsHoldTheirGridColourInThePicture) {
  const DecodedPng png = decode_png(_build_profit_chart(at_the_money_example(), DEFAULT_BRANDING,
                                                        EXAMPLE_TODAY, _system_font_finder()));
  for (double scale : {1.0, 0.5, 2.0}) {
    const ProfitPicture picture = picture_of(at_the_money_example(), {}, scale);
    const ChartGrid& grid = picture.grid;
    // A cell's colour depends on the largest amount in the whole grid, so it is taken from this
    // picture's own grid.
    const double colour_scale = largest_profit(grid);
    for (int row = 0; row < 23; ++row) {
      for (int column = 0; column < 11; ++column) {
        const Rgb fill = _cell_color(grid.profits[row][column], colour_scale);
        const PixelRect cell = grid.cell(row, column);
        const int middle = (cell.left + cell.right) / 2;
        // The value label sits in the middle: look above it, and at the corners inside the lines.
        const int samples[][2] = {{middle, cell.top + 3},
                                  {cell.left + 2, cell.top + 2},
                                  {cell.right - 3, cell.bottom - 3}};
        for (const auto& [x, y] : samples) {
          EXPECT_EQ(pixel(picture.image, x, y), fill)
              << "scale " << scale << " row " << row << " column " << column << " at " << x << ","
              << y;
          // The decoded chart exists at full scale alone, so its coordinates match the samples
          // only there.
          if (scale == 1.0) {
            EXPECT_EQ(png.pixel(x, y), fill);
          }
        }
      }
    }
  }
}

// Cells include their left and top edges and exclude the right and bottom ones, so a point on a
// shared edge belongs to exactly one cell. The half-scale cases also pin where rounding happens:
// the unrounded boundary 230.70 would halve to 115.35 and give 115, whereas the rounded 231 halves
// to 115.5 and gives 116. NaN and infinity must yield no cell, as converting them to an index
// would be undefined.
TEST(ChartGridGeometry, HitTestFindsTheCellUnderAPoint) {
  const ChartGrid full = grid_of(at_the_money_example());
  const ChartGrid half = grid_of(at_the_money_example(), {}, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const ChartGrid* grid;
    double x, y;
    std::optional<GridCell> expected;
  } cases[] = {
      {&full, 190, 180, GridCell{0, 0}},          // top-left corner
      {&full, 189.9, 180, std::nullopt},          // just left of the grid
      {&full, 190, 179.9, std::nullopt},          // just above
      {&full, 1799.9, 1345.9, GridCell{22, 10}},  // bottom-right corner
      {&full, 1800, 1000, std::nullopt},          // right edge is outside
      {&full, 1000, 1346, std::nullopt},          // bottom edge is outside
      {&full, 335.9, 230.9, GridCell{0, 0}},      // last pixel of the first cell
      {&full, 336, 231, GridCell{1, 1}},          // first pixel of the next
      {&full, 1100, 1120, GridCell{18, 6}},       // the current-price row
      {&half, 95, 90, GridCell{0, 0}},            // half scale
      {&half, 94.5, 90, std::nullopt},
      {&half, 899.5, 672.5, GridCell{22, 10}},
      {&half, 168, 116, GridCell{1, 1}},  // 115.5 rounds to the even 116
      {&half, 168, 115.9, GridCell{0, 1}},
      {&full, nan, 500, std::nullopt},
      {&full, 500, -std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hit_test(*c.grid, c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST(ChartGridGeometry, ColumnsCarryDatesAndDaysLeft) {
  const ChartGrid grid = grid_of(at_the_money_example());
  ASSERT_EQ(grid.columns.size(), 11u);
  EXPECT_EQ(grid.columns[0].offset, 0);
  EXPECT_EQ(grid.columns[0].days_left, 365);
  EXPECT_EQ(grid.columns[0].date, "2025-12-30");
  EXPECT_EQ(grid.columns[1].date, "2026-02-04");
  EXPECT_EQ(grid.columns[10].date, "2026-12-30");
  EXPECT_EQ(grid.columns[10].days_left, 0);
  EXPECT_EQ(grid.prices[18], 150.0);
  // The model values the call at 20.6299 a share, which is 2062.99 for 100 shares; less the 2000
  // paid, that leaves 62.99.
  EXPECT_EQ(grid.profits[18][0], 62.99);
  EXPECT_EQ(grid.implied_vol, 30.0);
  // Without a date line the marked column is empty, which is different from column 0, the mark for
  // a line at today.
  EXPECT_FALSE(grid.date_line_column);
}

// Values worked out by hand or elsewhere: Black-Scholes 100/100/1 year/20 % is 9.9250537;
// 150/150/1 year/30 % is 20.6299; with no volatility a call is worth S - K e^(-0.04 T).
TEST(WhatIf, VolatilityReplacesTheSetupsInTheModelAndTheSubtitle) {
  leap::LeapSetup at_100 = at_the_money_example();
  at_100.current_price = 100.0;
  at_100.strike = 100.0;
  leap::LeapSetup at_45 = at_the_money_example();
  at_45.implied_vol = 45.0;
  // The cost stays 2000 throughout. At 20% the call is worth 992.51, hence -1007.49. With no
  // volatility and a full year left, 165 - 150 e^(-0.04) = 20.8816, hence 88.16. The last case has
  // 265 days left: 165 - 150 e^(-0.04 * 265 / 365) = 19.2935, hence -70.65. Its date line is
  // needed to get a column at day 100, since the usual ones are at 73 and 110.
  const struct {
    leap::LeapSetup setup;
    WhatIf what_if;
    double price;
    int offset;
    double profit;
  } cases[] = {
      {at_100, {.implied_vol = 20.0}, 100.0, 0, -1007.49},
      {at_45, {.implied_vol = 30.0}, 150.0, 0, 62.99},
      {at_the_money_example(), {.implied_vol = 0.0}, 165.0, 0, 88.16},
      {at_the_money_example(), {.implied_vol = 0.0, .date_line = 100}, 165.0, 100, -70.65},
  };
  for (const auto& c : cases) {
    const ChartGrid grid = grid_of(c.setup, c.what_if);
    // Rows and columns are looked up by value, because the price rows depend on the setup and a
    // date line can move a column.
    const auto row = std::find(grid.prices.begin(), grid.prices.end(), c.price);
    const auto column = std::find_if(grid.columns.begin(), grid.columns.end(),
                                     [&](const GridColumn& g) { return g.offset == c.offset; });
    // This must stop the test when a lookup fails: the end iterators would give indexes past the
    // grid.
    ASSERT_TRUE(row != grid.prices.end() && column != grid.columns.end()) << c.profit;
    EXPECT_EQ(grid.profits[row - grid.prices.begin()][column - grid.columns.begin()], c.profit);
    // Every case sets implied_vol, which the dereference relies on.
    EXPECT_EQ(grid.implied_vol, *c.what_if.implied_vol);
  }
  // The text must show the what-if's 37.5 and not the setup's 45, so the plan's setup has to carry
  // the override.
  const PicturePlan plan = _plan_picture(at_45, {.implied_vol = 37.5}, EXAMPLE_TODAY);
  EXPECT_NE(_subtitle_text(plan.setup).find("IV held at 37.5%"), std::string::npos);
}

std::vector<int> offsets(const ChartGrid& grid) {
  std::vector<int> result;
  for (const GridColumn& column : grid.columns) result.push_back(column.offset);
  return result;
}

// The inner column nearest to the chosen day moves onto it, while today and expiry stay put. For
// day 100, column 110 is 10 days away and column 73 is 27, so 110 becomes 100. For day 1 today is
// nearer, but the first inner column moves from 36 to 1. A day that already has a column is just
// marked, as with 182 or with short setups that have a column for each day.
TEST(WhatIf, DateLineTakesTheNearestInnerColumn) {
  const std::vector<int> year = {0, 36, 73, 110, 146, 182, 219, 256, 292, 328, 365};
  const struct {
    int dte, day;
    std::vector<int> offsets;
    int marked;
  } cases[] = {
      {0, 0, {0}, 0},
      {1, 0, {0, 1}, 0},
      {1, 1, {0, 1}, 1},
      {5, 0, {0, 1, 2, 3, 4, 5}, 0},
      {5, 3, {0, 1, 2, 3, 4, 5}, 3},
      {5, 5, {0, 1, 2, 3, 4, 5}, 5},
      {365, 0, year, 0},
      {365, 365, year, 10},
      {365, 1, {0, 1, 73, 110, 146, 182, 219, 256, 292, 328, 365}, 1},
      {365, 100, {0, 36, 73, 100, 146, 182, 219, 256, 292, 328, 365}, 3},
      {365, 164, {0, 36, 73, 110, 164, 182, 219, 256, 292, 328, 365}, 4},  // tie: the earlier
      {365, 182, year, 5},
      {365, 364, {0, 36, 73, 110, 146, 182, 219, 256, 292, 364, 365}, 9},
  };
  for (const auto& c : cases) {
    const ChartGrid grid = grid_of(with_days(c.dte), {.date_line = c.day});
    EXPECT_EQ(offsets(grid), c.offsets) << c.dte << " days, line at " << c.day;
    EXPECT_EQ(grid.date_line_column, c.marked) << c.dte << " days, line at " << c.day;
  }
  const ChartGrid moved = grid_of(with_days(365), {.date_line = 100});
  // The date and the days left must follow the moved offset: 100 days after 2025-12-30 is
  // 2026-04-09, with 365 - 100 = 265 days to go.
  EXPECT_EQ(moved.columns[3].date, "2026-04-09");
  EXPECT_EQ(moved.columns[3].days_left, 265);
}

TEST(WhatIf, RejectsValuesWithoutAMeaning) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The date line may run from 0 to the setup's 365 days, so -1 and 366 lie just outside. Zero
  // volatility is valid and is used above. NaN needs its own case because ordered comparisons with
  // it are false, so a plain test for too small a value would let it through.
  const WhatIf bad[] = {
      {.implied_vol = -0.1}, {.implied_vol = nan}, {.date_line = -1}, {.date_line = 366}};
  for (const WhatIf& what_if : bad) {
    EXPECT_THROW(grid_of(at_the_money_example(), what_if), std::invalid_argument);
    EXPECT_THROW(picture_of(at_the_money_example(), what_if), std::invalid_argument);
  }
  for (double scale : {0.0, -1.0, nan, 4.01}) {
    EXPECT_THROW(picture_of(at_the_money_example(), {}, scale), std::invalid_argument) << scale;
  }
  // A 2 by 2 image needs 2 * 2 * 3 = 12 bytes, so 11 is one short. The empty image below has a
  // buffer of matching size, zero, and must be refused for its dimensions.
  EXPECT_THROW(encode_picture_png({2, 2, std::vector<std::uint8_t>(11)}), std::invalid_argument);
  EXPECT_THROW(encode_picture_png({0, 0, {}}), std::invalid_argument);
}

// Right and bottom are exclusive. Only exact matches count, so a pixel where the colour is blended
// with its background is left out.
int count_colour(const RgbImage& image, int left, int top, int right, int bottom, Rgb colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += pixel(image, x, y) == colour;
  }
  return count;
}

TEST(WhatIf, DateLineColumnIsOutlinedAndHeadedInTheHighlight) {
  const ProfitPicture plain = picture_of(at_the_money_example());
  // The highlight occurs nowhere in the plain picture, so any found below must come from the date
  // line.
  EXPECT_EQ(count_colour(plain.image, 0, 0, 1840, 1446, kHighlight), 0);

  const ProfitPicture marked = picture_of(at_the_money_example(), {.date_line = 100});
  const ChartGrid& grid = marked.grid;
  const PixelRect column = {grid.column_edges[3], grid.row_edges.front(), grid.column_edges[4],
                            grid.row_edges.back()};
  // Three pixels wide on each edge: over the white line and one pixel into the cells.
  const int x_inside = (column.left + column.right) / 2;
  // Row 700 lies between the row edges 687 and 738, away from both horizontal lines, so just the
  // vertical outline is met there.
  const int y_inside = 700;
  // Column 3 spans 629 to 775, so the outline covers x 628 to 630 and 773 to 775. The next loop
  // checks neighbours such as 627, 772 and 776, which fixes the thickness as well as the position.
  for (int x : {column.left - 1, column.left + 1, column.right - 2, column.right}) {
    EXPECT_EQ(pixel(marked.image, x, y_inside), kHighlight) << x;
  }
  for (int x : {column.left - 2, column.right - 3, column.right + 1}) {
    EXPECT_NE(pixel(marked.image, x, y_inside), kHighlight) << x;
  }
  for (int y : {column.top - 1, column.top + 1, column.bottom - 2, column.bottom}) {
    EXPECT_EQ(pixel(marked.image, x_inside, y), kHighlight) << y;
  }
  for (int y : {column.top - 2, column.top + 2, column.bottom - 3, column.bottom + 1}) {
    EXPECT_NE(pixel(marked.image, x_inside, y), kHighlight) << y;
  }
  EXPECT_EQ(pixel(marked.image, 400, column.top - 1), kWhite);  // not on other columns
  // Headings above the marked column only.
  for (int c = 0; c < 11; ++c) {
    // The band ends at 178 because the outline itself starts at 179, one pixel above the grid's
    // top of 180, and would otherwise be counted as heading text.
    const int inked = count_colour(marked.image, grid.column_edges[c], 130,
                                   grid.column_edges[c + 1], 178, kHighlight);
    if (c == 3) {
      EXPECT_GT(inked, 20);
    } else {
      EXPECT_EQ(inked, 0) << c;
    }
  }
}

TEST(GridCsv, HoldsTheGridDatesAndCents) {
  const ChartGrid grid = grid_of(at_the_money_example());
  std::istringstream csv(grid_csv(grid));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line,
            "Stock price,2025-12-30,2026-02-04,2026-03-13,2026-04-19,2026-05-25,2026-06-30,"
            "2026-08-06,2026-09-12,2026-10-18,2026-11-23,2026-12-30");
  std::vector<std::string> lines;
  while (std::getline(csv, line)) lines.push_back(line);
  // Equal counts rule out extra or blank lines after the last price.
  ASSERT_EQ(lines.size(), grid.prices.size());
  EXPECT_EQ(lines[0].substr(0, 16), "325.00,16094.74,");
  EXPECT_EQ(lines[18].substr(0, 13), "150.00,62.99,");
  // At expiry a call struck at 150 is worth nothing at a price of 150, so the whole 2000 is lost.
  EXPECT_EQ(lines[18].substr(lines[18].size() - 9), ",-2000.00");
  for (std::size_t row = 0; row < lines.size(); ++row) {
    std::istringstream fields(lines[row]);
    std::string field;
    std::getline(fields, field, ',');
    EXPECT_EQ(std::stod(field), grid.prices[row]);
    for (double profit : grid.profits[row]) {
      ASSERT_TRUE(std::getline(fields, field, ',')) << row;
      EXPECT_EQ(field.find_first_of("\" \r"), std::string::npos) << field;
      // The point and two digits make three characters, so amounts always show cents, even when
      // they are whole.
      EXPECT_EQ(field.substr(field.find('.')).size(), 3u) << field;
      // Exact equality works because the grid's profits are already rounded to cents, so two
      // decimals read back as the same double.
      EXPECT_EQ(std::stod(field), profit) << row;
    }
    EXPECT_FALSE(std::getline(fields, field, ',')) << row;
  }
  // getline drops line endings, so the final newline has to be checked on the text itself.
  const std::string text = grid_csv(grid);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ProfitPicture, DrawsTheSamePixelsOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 3;
  // The vector has its full size before any thread starts, so it never reallocates and each thread
  // writes to its own element. The index is captured by value because the loop goes on changing
  // it.
  std::vector<RgbImage> images(kThreads);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([&images, index] {
      images[index] = render_profit_picture(long_dated_setup(), {.implied_vol = 40.0}, 0.5,
                                            DEFAULT_BRANDING, EXAMPLE_TODAY)
                          .image;
    });
  }
  // Joining comes before the comparison, since the images may be read only once their threads have
  // finished writing.
  for (std::thread& thread : threads) thread.join();
  for (int index = 1; index < kThreads; ++index) EXPECT_EQ(images[index].rgb, images[0].rgb);
}

}  // namespace
}  // namespace leap_chart
