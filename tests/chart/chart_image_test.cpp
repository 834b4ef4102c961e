/*
 * Draws whole charts, decodes the PNG and checks single pixels and small areas of it. Most tests
 * share two images of the same setup, one drawn with the system's fonts and one with the built-in
 * font, so the layout has to hold whichever fonts are installed. Expected cell colours come from
 * the same grid, scale and colour functions that the chart code offers, so these tests pin where
 * things are drawn, while boundaries and text areas are fixed numbers. The day is passed in except
 * where build_profit_chart takes today's date itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <leap_chart/leap_chart.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "chart_fixtures.hpp"
#include "decoded_png.hpp"
#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {
namespace {

using testing::at_the_money_example;
using testing::decode_png;
using testing::DecodedPng;
using testing::EXAMPLE_TODAY;

constexpr Rgb kBackground{247, 249, 252};
constexpr Rgb kWhite{255, 255, 255};
// The two inks differ, so counting exact matches tells which one a label was written in. Blended
// pixels at the edges of letters match neither.
constexpr Rgb kProfitInk{18, 35, 29};
constexpr Rgb kLossInk{70, 22, 22};

// The 23 rows share the 1166 pixels from 180 to 1346, about 50.7 each, and each boundary is
// rounded by itself: 230.7 gives 231 and 281.4 gives 281. Heights therefore vary between 50 and 51
// without the error adding up.
const std::vector<int> kRowBoundaries = {180, 231,  281,  332,  383,  433,  484,  535,
                                         586, 636,  687,  738,  788,  839,  890,  940,
                                         991, 1042, 1093, 1143, 1194, 1245, 1295, 1346};

// Fixes the day to EXAMPLE_TODAY, so that dates and values do not change with the day the tests
// run.
DecodedPng chart_of(const leap::LeapSetup& setup, const FontFinder& fonts,
                    std::string_view branding = DEFAULT_BRANDING) {
  return decode_png(_build_profit_chart(setup, branding, EXAMPLE_TODAY, fonts));
}

// Charts drawn once for all tests: with the system's fonts, and with no font file at all.
class ChartImage : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The images are shared from then on, so a test may
  // read them but must not change them.
  static void SetUpTestSuite() {
    with_fonts_ = new DecodedPng(chart_of(at_the_money_example(), _system_font_finder()));
    without_fonts_ = new DecodedPng(chart_of(at_the_money_example(), _font_finder_over({})));
  }
  static void TearDownTestSuite() {
    delete with_fonts_;
    delete without_fonts_;
  }

  // Lets a test run the same checks on both images. The pointers are borrowed and stay valid until
  // TearDownTestSuite.
  static std::vector<const DecodedPng*> both() { return {with_fonts_, without_fonts_}; }

  static DecodedPng* with_fonts_;
  static DecodedPng* without_fonts_;
};

DecodedPng* ChartImage::with_fonts_ = nullptr;
DecodedPng* ChartImage::without_fonts_ = nullptr;

// The right and bottom edges are excluded, so an area filled with one colour counts exactly (right
// - left) * (bottom - top); DrawsEveryTextBlock relies on this.
int count_pixels(const DecodedPng& image, int left, int top, int right, int bottom, Rgb colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

// The rightmost column holding anything but `paper` in the band, or -1.
int rightmost_ink(const DecodedPng& image, int left, int top, int right, int bottom, Rgb paper) {
  // Going from right to left makes the first column with ink the answer. Faint edge pixels count
  // as ink too, because the comparison with the paper is exact.
  for (int x = right - 1; x >= left; --x) {
    for (int y = top; y < bottom; ++y) {
      if (!(image.pixel(x, y) == paper)) return x;
    }
  }
  return -1;
}

TEST_F(ChartImage, Is1840By1446TruecolourWithoutMetadata) {
  for (const DecodedPng* image : both()) {
    EXPECT_EQ(image->width, 1840);
    EXPECT_EQ(image->height, 1446);
    // The size callers lay out by is the one drawn.
    EXPECT_EQ(image->width, leap_chart::CHART_WIDTH);
    EXPECT_EQ(image->height, leap_chart::CHART_HEIGHT);
    EXPECT_EQ(image->bit_depth, 8);
    // Colour type 2 is plain RGB without palette or alpha.
    EXPECT_EQ(image->color_type, 2);
    // The exact list rules out text, time and resolution chunks, and also image data split over
    // several IDAT chunks.
    EXPECT_EQ(image->chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(image->pixel(0, 0), kBackground);
    // The last pixel of the image, which shows that the background reaches the far corner.
    EXPECT_EQ(image->pixel(1839, 1445), kBackground);
  }
}

TEST_F(ChartImage, FillsEveryCellWithItsColour) {
  const ProfitGrid grid = _profit_grid(at_the_money_example(), EXAMPLE_TODAY);
  const double scale = _scale(grid);
  // Rows come first and columns second: 23 prices by 11 dates.
  const ChartGeometry geometry = _geometry(23, 11);
  for (const DecodedPng* image : both()) {
    for (int row = 0; row < 23; ++row) {
      for (int column = 0; column < 11; ++column) {
        // The expected colour goes through the same functions as the chart, so a failure here
        // points to a misplaced cell or a wrong index rather than to a wrong shade.
        const Rgb expected = _cell_color(grid.profits[row][column], scale);
        const int x = static_cast<int>(geometry.column_left(column) + geometry.cell_width / 2);
        // Above and below the value label, in the cell's middle column.
        const int top = static_cast<int>(geometry.row_top(row)) + 6;
        const int bottom = static_cast<int>(geometry.row_top(row + 1)) - 6;
        EXPECT_EQ(image->pixel(x, top), expected) << "row " << row << " column " << column;
        EXPECT_EQ(image->pixel(x, bottom), expected) << "row " << row << " column " << column;
      }
    }
  }
}

TEST_F(ChartImage, PartsTheCellsAtTheRoundedBoundaries) {
  // Eleven columns share the 1610 pixels from 190 to 1800, about 146.4 each: 336.4 gives 336 and
  // 482.7 gives 483.
  const std::vector<int> columns = {190,  336,  483,  629,  775,  922,
                                    1068, 1215, 1361, 1507, 1654, 1800};
  const ProfitGrid grid = _profit_grid(at_the_money_example(), EXAMPLE_TODAY);
  const double scale = _scale(grid);
  const DecodedPng& image = *with_fonts_;
  const int y = 240;  // inside row 1, above its label
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int x = columns[c];
    // The white line covers two pixels, the one before the boundary and the boundary itself.
    EXPECT_EQ(image.pixel(x - 1, y), kWhite) << x;
    EXPECT_EQ(image.pixel(x, y), kWhite) << x;
    // The cell colour is read three pixels to the left and two to the right, each one pixel clear
    // of the line. Left of the first boundary and right of the last there is no cell, so the
    // background is expected there.
    EXPECT_EQ(image.pixel(x - 3, y),
              c == 0 ? kBackground : _cell_color(grid.profits[1][c - 1], scale))
        << x;
    EXPECT_EQ(image.pixel(x + 2, y),
              c + 1 == columns.size() ? kBackground : _cell_color(grid.profits[1][c], scale))
        << x;
  }
  const int x = 250;  // inside column 0, left of its labels
  for (std::size_t r = 0; r < kRowBoundaries.size(); ++r) {
    const int boundary = kRowBoundaries[r];
    EXPECT_EQ(image.pixel(x, boundary - 1), kWhite) << boundary;
    EXPECT_EQ(image.pixel(x, boundary), kWhite) << boundary;
    // The same check turned by ninety degrees: row r - 1 lies above the boundary and row r below
    // it.
    EXPECT_EQ(image.pixel(x, boundary - 3),
              r == 0 ? kBackground : _cell_color(grid.profits[r - 1][0], scale))
        << boundary;
    EXPECT_EQ(image.pixel(x, boundary + 2),
              r + 1 == kRowBoundaries.size() ? kBackground : _cell_color(grid.profits[r][0], scale))
        << boundary;
  }
}

TEST(ChartColumns, NarrowSetupsKeepTheFullWidth) {
  // A setup of n days has n + 1 columns here, which share the full 1610 pixels. For 3 days each is
  // 402.5 wide, and the halves go to the even number: 592.5 gives 592, but 1397.5 gives 1398.
  const struct {
    int dte;
    std::vector<int> boundaries;
  } cases[] = {
      {5, {190, 458, 727, 995, 1263, 1532, 1800}},
      {3, {190, 592, 995, 1398, 1800}},
      {1, {190, 995, 1800}},
  };
  for (const auto& c : cases) {
    leap::LeapSetup setup = at_the_money_example();
    setup.dte = c.dte;
    const DecodedPng image = chart_of(setup, _font_finder_over({}));
    EXPECT_EQ(image.width, 1840);
    EXPECT_EQ(image.height, 1446);
    for (int boundary : c.boundaries) {
      EXPECT_EQ(image.pixel(boundary - 1, 240), kWhite) << c.dte << " days, x " << boundary;
      EXPECT_EQ(image.pixel(boundary, 240), kWhite) << c.dte << " days, x " << boundary;
      // Being different from white is enough here, as the neighbour is the background at the outer
      // boundaries and a cell elsewhere.
      EXPECT_NE(image.pixel(boundary - 3, 240), kWhite) << c.dte << " days, x " << boundary;
      EXPECT_NE(image.pixel(boundary + 2, 240), kWhite) << c.dte << " days, x " << boundary;
    }
  }
}

TEST_F(ChartImage, WritesEachCellsValueInTheInkOfItsSign) {
  const ProfitGrid grid = _profit_grid(at_the_money_example(), EXAMPLE_TODAY);
  const ChartGeometry geometry = _geometry(23, 11);
  for (const DecodedPng* image : both()) {
    for (int row = 0; row < 23; ++row) {
      for (int column = 0; column < 11; ++column) {
        // The area is drawn in from the cell's edges, so the ink counted belongs to this cell and
        // not to its neighbour.
        const int left = static_cast<int>(geometry.column_left(column)) + 3;
        const int right = static_cast<int>(geometry.column_left(column + 1)) - 2;
        const int top = static_cast<int>(geometry.row_top(row)) + 3;
        const int bottom = static_cast<int>(geometry.row_top(row + 1)) - 2;
        // Zero counts as a profit, and its label takes the profit ink.
        const bool profit = grid.profits[row][column] >= 0;
        EXPECT_GT(count_pixels(*image, left, top, right, bottom, profit ? kProfitInk : kLossInk), 0)
            << "row " << row << " column " << column;
        // Checking that the other ink is absent catches a label drawn twice or in mixed colours,
        // which the count above would let through.
        EXPECT_EQ(count_pixels(*image, left, top, right, bottom, profit ? kLossInk : kProfitInk), 0)
            << "row " << row << " column " << column;
      }
    }
  }
}

TEST_F(ChartImage, MarksOnlyTheCurrentPriceRowWithTheLongerLabel) {
  const ChartGeometry geometry = _geometry(23, 11);
  for (const DecodedPng* image : both()) {
    for (int row = 0; row < 23; ++row) {
      const int top = static_cast<int>(geometry.row_top(row)) + 3;
      const int bottom = static_cast<int>(geometry.row_top(row + 1)) - 2;
      // The search ends at 186, short of the white line at 189 that opens the grid, so just the
      // price label can be found.
      const int right = rightmost_ink(*image, 30, top, 186, bottom, kBackground);
      // For a price of 150 the grid puts the current price at index 18, after the eighteen rows
      // from 325 down to 155.
      if (row == 18) {  // $150.00
        EXPECT_GT(right, 150) << "row " << row;
      } else {
        EXPECT_GT(right, 60) << "row " << row;
        // Plain labels end between 61 and 124 and the marked one past 150. The gap between the
        // limits leaves room for the different widths of the two fonts.
        EXPECT_LT(right, 125) << "row " << row;
      }
    }
  }
}

TEST_F(ChartImage, EndsTheBrandLineAtTheRightMargin) {
  for (const DecodedPng* image : both()) {
    const int right = rightmost_ink(*image, 1400, 30, 1840, 60, kBackground);
    // The line is aligned to x 1800, the grid's right edge. A few pixels of slack allow for a last
    // letter whose ink stops short.
    EXPECT_GE(right, 1795);
    EXPECT_LE(right, 1800);
  }
}

TEST_F(ChartImage, DrawsEveryTextBlock) {
  // The areas are rough boxes that have to catch some of each text in both fonts; they say nothing
  // about its wording or exact place.
  const struct {
    const char* what;
    int left, top, right, bottom;
  } blocks[] = {
      {"title", 40, 28, 400, 70},
      {"subtitle", 40, 78, 600, 100},
      {"legend", 40, 112, 600, 132},
      {"stock price heading", 30, 136, 150, 156},
      {"first date", 200, 135, 330, 155},
      {"last date", 1660, 135, 1795, 155},
      {"first days", 200, 160, 330, 176},
      {"last days", 1660, 160, 1795, 176},
      {"first footer", 40, 1384, 700, 1400},
      {"second footer", 40, 1411, 400, 1428},
  };
  for (const DecodedPng* image : both()) {
    for (const auto& block : blocks) {
      // Fewer background pixels than the whole area means that at least one pixel was drawn.
      EXPECT_LT(count_pixels(*image, block.left, block.top, block.right, block.bottom, kBackground),
                (block.right - block.left) * (block.bottom - block.top))
          << block.what;
    }
  }
}

TEST(ChartOfOddInput, DrawsIllFormedAndLongBrandLines) {
  const DecodedPng odd =
      chart_of(at_the_money_example(), _system_font_finder(), "Caf\xe9 \xff brand");
  EXPECT_GE(rightmost_ink(odd, 1400, 30, 1840, 60, kBackground), 1795);
  const DecodedPng long_brand =
      chart_of(at_the_money_example(), _font_finder_over({}), std::string(200, 'W'));
  // An overlong line must neither fail nor widen the image; where its text ends up is left open.
  EXPECT_EQ(long_brand.width, 1840);
}

TEST(ChartOfOddInput, RepeatedTinyPricesAllCarryTheMarker) {
  leap::LeapSetup setup = at_the_money_example();
  setup.current_price = 0.01;
  setup.strike = 0.01;
  const DecodedPng image = chart_of(setup, _font_finder_over({}));
  const ChartGeometry geometry = _geometry(23, 11);
  // At 0.01 the prices round to ten rows of 0.02 and thirteen of 0.01, so rows 10 to 22 all equal
  // the current price and each has the longer label.
  for (int row = 10; row < 23; ++row) {
    const int top = static_cast<int>(geometry.row_top(row)) + 3;
    const int bottom = static_cast<int>(geometry.row_top(row + 1)) - 2;
    EXPECT_GT(rightmost_ink(image, 30, top, 186, bottom, kBackground), 150) << "row " << row;
  }
}

TEST(BuildProfitChart, PassesOnSetupsWithoutAGrid) {
  leap::LeapSetup setup = at_the_money_example();
  setup.implied_vol = std::nan("");
  // The grid refuses a volatility that is not a number, and the public function has to let that
  // exception through instead of returning a chart.
  EXPECT_THROW(build_profit_chart(setup), std::invalid_argument);
}

TEST(BuildProfitChart, BuildsTheSameFileOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 3;
  // Sized before the threads start, so that each writes to its own element and the vector does not
  // move under them. No lock is needed.
  std::vector<std::vector<std::uint8_t>> files(kThreads);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    // index is captured by value because the loop goes on changing it; files is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&files, index] {
      files[index] = _build_profit_chart(at_the_money_example(), DEFAULT_BRANDING, EXAMPLE_TODAY,
                                         _system_font_finder());
    });
  }
  // The results may be read only after the joins, which also make the threads' writes visible
  // here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(files[0].empty());
  for (int index = 1; index < kThreads; ++index) EXPECT_EQ(files[index], files[0]);
}

TEST(BuildProfitChart, ReturnsACompletePngForToday) {
  const std::vector<std::uint8_t> file = build_profit_chart(at_the_money_example());
  ASSERT_GT(file.size(), 8u);
  // The fixed eight-byte signature that opens a PNG file.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // Decoding reads the whole file, so one that was cut short would throw here even with a correct
  // signature.
  EXPECT_EQ(decode_png(file).height, 1446);
}

}  // namespace
}  // namespace leap_chart
