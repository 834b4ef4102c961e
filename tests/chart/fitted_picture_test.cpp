/*
 * Draws fitted profit pictures at several pixel sizes and checks them through two views of the
 * same result: the list of drawn texts, with role, size and ink box, and the RGB pixels
 * themselves. The tests get their pictures from one helper that pins the day, the branding and the
 * fonts, then walk the texts and filter them by role. Where a text's place matters, the middle of
 * its ink goes through the hit test, and the cell found there is compared with the grid's edges,
 * prices or profits. One test prices a cell again with its own Black-Scholes formula, and the last
 * ones cover tiny and refused sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap_chart/leap_chart.hpp>
#include <leap_chart/profit_picture.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart_fixtures.hpp"
#include "leap_chart_detail/fitted_chart.hpp"

namespace leap_chart {
namespace {

using testing::at_the_money_example;
using testing::EXAMPLE_TODAY;
using testing::long_dated_setup;

// The day is fixed to the one the example counts from, so dates and days left do not depend on
// when the test runs. By default there is no what-if and one device pixel per unit.
FittedProfitPicture fitted(const leap::LeapSetup& setup, int width, int height,
                           const WhatIf& what_if = {}, double ratio = 1.0) {
  return _render_fitted_profit_picture(setup, what_if, width, height, ratio, DEFAULT_BRANDING,
                                       EXAMPLE_TODAY, _shared_fitted_fonts());
}

// Only these three roles are held to the least size; titles, legends, tags and the like are left
// out of that check.
bool is_reading_text(TextRole role) {
  return role == TextRole::cell || role == TextRole::price || role == TextRole::date;
}

// Rows of a box holding a pixel clearly darker than the box's lightest, its fill: the ink's
// height as the pixels have it.
int inked_rows(const RgbImage& image, const PixelRect& box) {
  // Darkness is 765 (3 x 255) less the sum of the channels: 0 for white, 765 for black.
  const auto darkness = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return 765 - (image.rgb[at] + image.rgb[at + 1] + image.rgb[at + 2]);
  };
  // The box is cut to the image first, since the pixel index is not checked. A box wholly outside
  // leaves nothing to loop over and gives 0 rows.
  const int top = std::max(box.top, 0), bottom = std::min(box.bottom, image.height);
  const int left = std::max(box.left, 0), right = std::min(box.right, image.width);
  // Starts at the darkest value possible, so the first pixel seen replaces it and the lightest one
  // wins.
  int fill = 765;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) fill = std::min(fill, darkness(x, y));
  }
  int rows = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Measured against the fill, not against white, so a tinted cell does not count as ink: a
      // fill of darkness 125 needs a pixel of at least 225. One such pixel counts the row, and the
      // break keeps it from counting twice.
      if (darkness(x, y) - fill >= 100) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

struct BoxCase {
  const char* window;
  int width;
  int height;
  int least_size;
};

// The fitted picture sizes the chart tab gives at those windows (its fit rules keep the chart's
// aspect), and the least text size asked for there.
const BoxCase kBoxes[] = {
    {"980 x 680", 405, 318, 10},
    {"1280 x 820", 662, 520, 11},
    {"1920 x 1080", 957, 752, 11},
};

TEST(FittedPicture, ReadingTextIsNeverSmallerThanAskedAtEveryWindowSize) {
  for (const auto& setup : {at_the_money_example(), long_dated_setup()}) {
    for (const BoxCase& box : kBoxes) {
      SCOPED_TRACE(box.window);
      const FittedProfitPicture picture = fitted(setup, box.width, box.height);
      EXPECT_EQ(picture.picture.image.width, box.width);
      EXPECT_EQ(picture.picture.image.height, box.height);
      int smallest = 1000;
      int cells = 0;
      for (const DrawnText& text : picture.texts) {
        if (!is_reading_text(text.role)) continue;
        smallest = std::min(smallest, text.size);
        if (text.role == TextRole::cell) ++cells;
        // The ink stands inside the picture and is as tall as the digits of a font of that
        // size (0.73 of it) or nearly, read from the pixels themselves.
        EXPECT_GE(text.ink.left, 0) << text.text;
        EXPECT_LE(text.ink.right, box.width) << text.text;
        // Asks for less than the full 0.73 so that soft edge rows may fall under the threshold: at
        // size 11 the digits are about 8 rows tall and 6 are enough.
        EXPECT_GE(inked_rows(picture.picture.image, text.ink), int(0.6 * text.size)) << text.text;
      }
      // All 253 cells must carry a value. This also keeps the size check below from passing on its
      // starting value of 1000 with nothing drawn.
      EXPECT_EQ(cells, 23 * 11);
      EXPECT_GE(smallest, box.least_size);
    }
  }
}

TEST(FittedPicture, CellValuesStayInsideTheirCells) {
  for (const BoxCase& box : kBoxes) {
    SCOPED_TRACE(box.window);
    // Seven contracts make for wide figures: the cost alone is 50015, so a total loss already
    // takes five digits.
    const FittedProfitPicture picture = fitted(long_dated_setup(), box.width, box.height);
    const ChartGrid& grid = picture.picture.grid;
    for (const DrawnText& text : picture.texts) {
      if (text.role != TextRole::cell) continue;
      // The middle of the ink picks the cell, and the edges are then compared with that cell, so a
      // value that spills over a side is still caught.
      const auto cell = hit_test(grid, (text.ink.left + text.ink.right) / 2.0,
                                 (text.ink.top + text.ink.bottom) / 2.0);
      ASSERT_TRUE(cell) << text.text;
      const PixelRect rect = grid.cell(cell->row, cell->column);
      EXPECT_GE(text.ink.left, rect.left) << text.text;
      EXPECT_LE(text.ink.right, rect.right) << text.text;
      // One pixel of slack is given above and below, none at the sides, where a neighbour's
      // figures would run together.
      EXPECT_GE(text.ink.top, rect.top - 1) << text.text;
      EXPECT_LE(text.ink.bottom, rect.bottom + 1) << text.text;
    }
  }
}

// On a screen of twice the density the least sizes double, so they read the same.
TEST(FittedPicture, LeastSizesFollowThePixelRatio) {
  // This is the 662 x 520 box doubled, so its least size of 11 becomes 22.
  const FittedProfitPicture picture = fitted(at_the_money_example(), 1324, 1040, {}, 2.0);
  int smallest = 1000;
  for (const DrawnText& text : picture.texts) {
    if (is_reading_text(text.role)) smallest = std::min(smallest, text.size);
  }
  EXPECT_GE(smallest, 22);
}

TEST(FittedPicture, LesserLinesGoBeforeTheCellsShrink) {
  const auto roles_of = [](const FittedProfitPicture& picture) {
    std::vector<TextRole> roles;
    for (const DrawnText& text : picture.texts) roles.push_back(text.role);
    return roles;
  };
  const auto has = [](const std::vector<TextRole>& roles, TextRole role) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
  };
  const auto large = roles_of(fitted(at_the_money_example(), 1840, 1446));
  EXPECT_TRUE(has(large, TextRole::subtitle));
  EXPECT_TRUE(has(large, TextRole::legend));
  EXPECT_TRUE(has(large, TextRole::footer));
  EXPECT_TRUE(has(large, TextRole::days_left));
  const auto small = roles_of(fitted(at_the_money_example(), 405, 318));
  EXPECT_FALSE(has(small, TextRole::footer));
  EXPECT_FALSE(has(small, TextRole::legend));
  EXPECT_TRUE(has(small, TextRole::title));
}

// The example at a premium of 15: stock and strike 150, the breakeven 165; the rows step by 10
// from 105, with 150 in place of 145.
TEST(FittedPicture, TagsTodaysStrikeAndBreakevenRows) {
  leap::LeapSetup setup = at_the_money_example();
  setup.premium = 15.0;
  setup.total_cost = 1500.0;
  const FittedProfitPicture picture = fitted(setup, 957, 752);
  const ChartGrid& grid = picture.picture.grid;
  std::vector<std::pair<double, std::string>> tagged;
  for (const DrawnText& text : picture.texts) {
    if (text.role != TextRole::mark) continue;
    const double middle = (text.ink.top + text.ink.bottom) / 2.0;
    // Only the tag's height is used; the x is taken one pixel inside the grid, so the row is found
    // wherever the tag stands sideways.
    const auto cell = hit_test(grid, grid.outer().left + 1, middle);
    ASSERT_TRUE(cell) << text.text;
    tagged.emplace_back(grid.prices[cell->row], text.text);
  }
  // These guard the figures the expectations rest on: strike 150 plus premium 15 gives the
  // breakeven row of 165.
  ASSERT_EQ(setup.current_price, 150.0);
  ASSERT_EQ(setup.strike, 150.0);
  ASSERT_EQ(tagged.size(), 2u);
  EXPECT_EQ(tagged[0], (std::pair<double, std::string>{165.0, "breakeven"}));
  // Price and strike share the 150 row, so they share one tag instead of drawing two over each
  // other.
  EXPECT_EQ(tagged[1], (std::pair<double, std::string>{150.0, "now/strike"}));
}

TEST(FittedPicture, HitTestLandsOnTheCellDrawnThere) {
  const FittedProfitPicture picture = fitted(at_the_money_example(), 662, 520);
  const ChartGrid& grid = picture.picture.grid;
  ASSERT_EQ(grid.scale, 662.0 / CHART_WIDTH);
  // Edges number one more than the cells, as cell i lies between edges i and i + 1.
  ASSERT_EQ(grid.column_edges.size(), grid.columns.size() + 1);
  ASSERT_EQ(grid.row_edges.size(), grid.prices.size() + 1);
  // Every cell's value was drawn inside the cell the hit test names for its middle.
  for (const DrawnText& text : picture.texts) {
    if (text.role != TextRole::cell) continue;
    const auto cell = hit_test(grid, (text.ink.left + text.ink.right) / 2.0,
                               (text.ink.top + text.ink.bottom) / 2.0);
    ASSERT_TRUE(cell);
    const double profit = grid.profits[cell->row][cell->column];
    // A profit of exactly zero counts as a gain and is expected with a plus.
    const std::string sign = profit >= 0 ? "+" : "-";
    EXPECT_EQ(text.text.substr(0, 1), sign) << text.text;
  }
  EXPECT_FALSE(hit_test(grid, grid.outer().left - 1, grid.outer().top + 1));
  const auto first = hit_test(grid, grid.outer().left + 1, grid.outer().top + 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (GridCell{0, 0}));
}

// The grid prices with the dividend yield, as the analysis does: the model value with q.
TEST(FittedPicture, DividendYieldPricesTheGridAndIsNamed) {
  const leap::LeapSetup setup = at_the_money_example();
  const WhatIf with_dividend{.dividend_yield = 1.5};
  const ChartGrid grid = profit_chart_grid(setup, with_dividend, 1.0, EXAMPLE_TODAY);
  ASSERT_EQ(grid.dividend_yield, 1.5);
  const ChartGrid plain = profit_chart_grid(setup, {}, 1.0, EXAMPLE_TODAY);
  // Today's column, the 150.00 row: Black-Scholes S = K = 150, T = dte / 365, sigma 30 %,
  // r 4 %, q 1.5 %, for one contract of cost 2000.
  const int row =
      int(std::find(grid.prices.begin(), grid.prices.end(), 150.0) - grid.prices.begin());
  // A missing 150 row would make the index equal the size, so this must stop the test before the
  // profits are indexed.
  ASSERT_LT(row, int(grid.prices.size()));
  const double years = setup.dte / 365.0;
  // The standard normal distribution function, written with erfc.
  const auto n = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  const auto call = [&](double q) {
    // With stock equal to strike the logarithm in d1 is zero, and 0.045 is half of 0.3 squared.
    const double d1 = ((0.04 - q + 0.045) * years) / (0.3 * std::sqrt(years));
    const double d2 = d1 - 0.3 * std::sqrt(years);
    return 150 * std::exp(-q * years) * n(d1) - 150 * std::exp(-0.04 * years) * n(d2);
  };
  ASSERT_EQ(setup.implied_vol, 30.0);
  // The yield is given in percent, so 1.5 becomes q = 0.015 here. The value per share is scaled to
  // 100 shares a contract, less the cost, and must match to a cent.
  EXPECT_NEAR(grid.profits[row][0], call(0.015) * 100 * setup.contracts - setup.total_cost, 0.01);
  EXPECT_NEAR(plain.profits[row][0], call(0.0) * 100 * setup.contracts - setup.total_cost, 0.01);
  EXPECT_LT(grid.profits[row][0], plain.profits[row][0]);

  // Drawn at the large size, where the subtitle is known to be kept.
  const FittedProfitPicture picture = fitted(setup, 1840, 1446, with_dividend);
  bool named = false;
  for (const DrawnText& text : picture.texts) {
    if (text.role == TextRole::subtitle) {
      named = text.text.find("dividend yield 1.50 %") != std::string::npos;
    }
  }
  EXPECT_TRUE(named);
  EXPECT_THROW(profit_chart_grid(setup, {.dividend_yield = -0.5}), std::invalid_argument);
  EXPECT_THROW(profit_chart_grid(setup, {.dividend_yield = 25.0}), std::invalid_argument);
}

// Below any window's picture the text shrinks to its rows rather than run over them.
TEST(FittedPicture, ATinyPictureKeepsItsRowsApart) {
  // At ratio 2 this equals 285 x 224 at ratio 1, well under the smallest window box of 405 x 318.
  const FittedProfitPicture picture = fitted(at_the_money_example(), 570, 448, {}, 2.0);
  const ChartGrid& grid = picture.picture.grid;
  for (const DrawnText& text : picture.texts) {
    if (text.role != TextRole::cell && text.role != TextRole::price) continue;
    const double middle = (text.ink.top + text.ink.bottom) / 2.0;
    const auto cell = hit_test(grid, grid.outer().left + 1, middle);
    ASSERT_TRUE(cell) << text.text;
    EXPECT_GE(text.ink.top, grid.row_edges[cell->row] - 1) << text.text;
    EXPECT_LE(text.ink.bottom, grid.row_edges[cell->row + 1] + 1) << text.text;
  }
}

TEST(FittedPicture, RejectsSidesOutsideItsRange) {
  EXPECT_THROW(fitted(at_the_money_example(), 99, 300), std::invalid_argument);
  EXPECT_THROW(fitted(at_the_money_example(), 300, 8000), std::invalid_argument);
  EXPECT_THROW(fitted(at_the_money_example(), 400, 300, {}, 0.5), std::invalid_argument);
}

}  // namespace
}  // namespace leap_chart
