/*
 * Tests the figures behind the chart from the bottom up: the normal distribution, the value of a
 * call, the column dates and row prices, the profit grid made from them, and the colour of a cell.
 * The grid tests start from one setup, a single contract with strike 150 and cost 2000 over 365
 * days, and change the field in question. Expected amounts are exact to the cent, so a change in
 * rounding or in the order of operations can fail them. Setups for which no grid can be worked out
 * have to throw std::invalid_argument.
 */
#include "leap_chart_detail/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "chart_fixtures.hpp"

namespace leap_chart {
namespace {

using testing::at_the_money_example;
using testing::EXAMPLE_TODAY;

TEST(NormalCdf, IsTheStandardNormalDistribution) {
  EXPECT_DOUBLE_EQ(_normal_cdf(0.0), 0.5);
  EXPECT_NEAR(_normal_cdf(1.959963984540054), 0.975, 1e-12);
  EXPECT_NEAR(_normal_cdf(-1.0), 0.15865525393145707, 1e-12);
  // The curve is symmetric, so the areas below z and below -z add up to one.
  EXPECT_NEAR(_normal_cdf(2.5) + _normal_cdf(-2.5), 1.0, 1e-15);
}

struct CallCase {
  double stock, strike, years, volatility, expected, tolerance;
};

TEST(CallValue, MatchesTheDocumentedAndIndependentValues) {
  // The undiscounted cases have a tolerance of zero and must match exactly. The case without
  // volatility shows the yearly rate of 4%: 160 - 150 x exp(-0.04) = 160 - 144.1184 = 15.8816.
  const CallCase cases[] = {
      {160, 150, 0.0, 0.30, 10.0, 0.0},           // at expiry: the payoff
      {140, 150, 0.0, 0.30, 0.0, 0.0},            // at expiry out of the money
      {160, 150, -0.5, 0.30, 10.0, 0.0},          // past expiry counts as expiry
      {160, 150, 1.0, 0.0, 15.8816, 5e-5},        // no volatility: discounted strike
      {150, 150, 1.0, 0.30, 20.6299, 5e-5},       // Black-Scholes
      {100, 100, 1.0, 0.20, 9.9250537173, 1e-9},  // Black-Scholes, computed elsewhere
      {60, 65, 0.25, 0.30, 1.937734, 1e-6},       // out of the money, a quarter year
      {0, 150, 1.0, 0.30, 0.0, 0.0},              // worthless stock
      {0, 150, 0.5, 0.0, 0.0, 0.0},
      {160, 0, 1.0, 0.30, 160.0, 0.0},  // no strike: worth the stock
      {-5, 150, 1.0, 0.30, 0.0, 0.0},
  };
  for (const CallCase& c : cases) {
    EXPECT_NEAR(_call_value(c.stock, c.strike, c.years, c.volatility), c.expected, c.tolerance)
        << c.stock << " " << c.strike << " " << c.years << " " << c.volatility;
  }
}

// Keeps just the day counts, so the sampling can be compared without regard to the calendar dates.
std::vector<int> offsets(const std::vector<ColumnDate>& dates) {
  std::vector<int> result;
  for (const ColumnDate& date : dates) result.push_back(date.offset);
  return result;
}

TEST(Dates, SampleElevenPointsWithHalvesToEven) {
  // Up to 10 days each day has its own column. Above that the offsets are dte x i / 10, rounded
  // with halves to the even number: for 365 days 36.5 gives 36, while 109.5 gives 110. For 12 days
  // this skips 3 and 9.
  const struct {
    int dte;
    std::vector<int> offsets;
  } cases[] = {
      {0, {0}},
      {1, {0, 1}},
      {5, {0, 1, 2, 3, 4, 5}},
      {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {12, {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12}},
      {270, {0, 27, 54, 81, 108, 135, 162, 189, 216, 243, 270}},
      {365, {0, 36, 73, 110, 146, 182, 219, 256, 292, 328, 365}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(offsets(_dates(c.dte, 11, EXAMPLE_TODAY)), c.offsets) << "dte " << c.dte;
  }
}

TEST(Dates, PairEachOffsetWithTodayPlusThatManyDays) {
  const std::vector<ColumnDate> dates = _dates(365, 11, EXAMPLE_TODAY);
  using namespace std::chrono;
  EXPECT_EQ(dates.front().date, EXAMPLE_TODAY);
  // The second column of 365 days is offset 36: two days into the new year's January at offset 3,
  // and 4 February at 36, counted from 30 December.
  EXPECT_EQ(dates[1].date, (year_month_day{year{2026}, month{2}, day{4}}));
  EXPECT_EQ(dates.back().date, (year_month_day{year{2026}, month{12}, day{30}}));
}

TEST(Dates, DefaultToTodaysLocalDate) {
  const Date before = leap::today_local();
  const std::vector<ColumnDate> dates = _dates(3);
  const Date after = leap::today_local();  // the same unless midnight passed meanwhile
  ASSERT_EQ(dates.size(), 4u);
  // Either day is accepted, since the call may fall on one or the other side of midnight.
  EXPECT_TRUE(dates.front().date == before || dates.front().date == after);
  EXPECT_EQ(dates.back().date, leap::add_days(dates.front().date, 3));
}

TEST(Dates, RejectArgumentsWithoutColumns) {
  // One point cannot reach from today to expiry, and a negative number of days puts expiry before
  // today.
  EXPECT_THROW(_dates(10, 1, EXAMPLE_TODAY), std::invalid_argument);
  EXPECT_THROW(_dates(-1, 11, EXAMPLE_TODAY), std::invalid_argument);
}

TEST(Prices, ReplaceTheNearestBaseEntryByThePrice) {
  // The base rows run in 22 equal steps from 13/6 of the price down to 0.7 of it, here from 325 to
  // 105 by 10. 155 and 145 are equally near to 150, and it is 145 that gives way.
  EXPECT_EQ(_prices(150.0),
            (std::vector<double>{325, 315, 305, 295, 285, 275, 265, 255, 245, 235, 225, 215,
                                 205, 195, 185, 175, 165, 155, 150, 135, 125, 115, 105}));

  const std::vector<double> hundred = _prices(100.0);
  ASSERT_EQ(hundred.size(), 23u);
  EXPECT_EQ(std::vector<double>(hundred.begin(), hundred.begin() + 3),
            (std::vector<double>{216.67, 210.00, 203.33}));
  // The steps are 6.67 here. 100.00 takes the place of 96.67, and 103.33 stays.
  EXPECT_EQ(std::vector<double>(hundred.end() - 7, hundred.end()),
            (std::vector<double>{110.00, 103.33, 100.00, 90.00, 83.33, 76.67, 70.00}));

  const std::vector<double> two_fifty = _prices(250.0);
  ASSERT_EQ(two_fifty.size(), 23u);
  EXPECT_EQ(std::vector<double>(two_fifty.begin(), two_fifty.begin() + 2),
            (std::vector<double>{541.67, 525.00}));
  // 258.33 and 241.67 both lie 8.33 from the price, but this time the upper one gives way. Which
  // neighbour is replaced is therefore not the same for each price.
  EXPECT_EQ(std::vector<double>(two_fifty.end() - 8, two_fifty.end()),
            (std::vector<double>{291.67, 275.00, 250.00, 241.67, 225.00, 208.33, 191.67, 175.00}));
}

TEST(Prices, KeepRepeatedRowsOfTinyPrices) {
  // The base rows run from about 0.0217 down to 0.007 and are rounded to cents, which leaves two
  // different values. The repeats are kept, so the count stays at 23.
  std::vector<double> expected(10, 0.02);
  expected.insert(expected.end(), 13, 0.01);
  EXPECT_EQ(_prices(0.01), expected);
  EXPECT_EQ(_prices(0.0), std::vector<double>(23, 0.0));
}

TEST(Prices, RejectFewerThanTwoPoints) {
  EXPECT_THROW(_prices(100.0, 1), std::invalid_argument);
}

// Finds a profit by price and day. Prices are compared exactly, which works because both sides are
// rounded to cents; where a price repeats, the first row is taken.
double cell(const ProfitGrid& grid, double price, int offset) {
  for (std::size_t row = 0; row < grid.prices.size(); ++row) {
    if (grid.prices[row] != price) continue;
    for (std::size_t column = 0; column < grid.dates.size(); ++column) {
      if (grid.dates[column].offset == offset) return grid.profits[row][column];
    }
  }
  ADD_FAILURE() << "no cell at " << price << ", " << offset;
  // Not a number equals nothing, so the caller's comparison fails as well and no made-up amount
  // can pass.
  return std::nan("");
}

TEST(ProfitGrid, WorkedExampleCellsScaleAndColours) {
  const ProfitGrid grid = _profit_grid(at_the_money_example(), EXAMPLE_TODAY);
  ASSERT_EQ(grid.prices.size(), 23u);
  ASSERT_EQ(grid.dates.size(), 11u);
  for (const auto& row : grid.profits) EXPECT_EQ(row.size(), 11u);
  const double scale = _scale(grid);
  // The scale is the largest amount in the grid, gain or loss, here the profit at 325 today. That
  // cell therefore gets the full green.
  EXPECT_EQ(scale, 16094.74);

  const struct {
    double price;
    int offset;
    double profit;
    Rgb colour;
  } cases[] = {
      {325.00, 0, 16094.74, {64, 172, 103}},    {150.00, 0, 62.99, {228, 246, 235}},
      {105.00, 0, -1725.72, {250, 213, 214}},   {150.00, 182, -589.33, {252, 221, 222}},
      {175.00, 365, 500.00, {223, 244, 231}},   {165.00, 365, -500.00, {252, 222, 222}},
      {150.00, 365, -2000.00, {249, 211, 212}},
  };
  // At expiry the amounts can be worked out by hand: at 175 it is (175 - 150) x 100 - 2000 = 500,
  // and at 165 it is 1500 - 2000 = -500.
  for (const auto& c : cases) {
    const double profit = cell(grid, c.price, c.offset);
    EXPECT_EQ(profit, c.profit) << c.price << " at " << c.offset;
    EXPECT_EQ(_cell_color(profit, scale), c.colour) << c.price << " at " << c.offset;
  }
}

TEST(ProfitGrid, ExpiryColumnHoldsThePayoffAndNeverLosesMoreThanTheCost) {
  leap::LeapSetup setup = at_the_money_example();
  setup.contracts = 3;
  setup.total_cost = 6000.0;
  const ProfitGrid grid = _profit_grid(setup, EXAMPLE_TODAY);
  EXPECT_EQ(cell(grid, 325.0, 365), 46500.0);  // (325 - 150) x 300 - 6000
  EXPECT_EQ(cell(grid, 155.0, 365), -4500.0);
  EXPECT_EQ(cell(grid, 150.0, 365), -6000.0);
  EXPECT_EQ(cell(grid, 105.0, 365), -6000.0);
  // Three times the single contract's 62.99. Contracts and cost both tripled, so each amount does
  // too.
  EXPECT_EQ(cell(grid, 150.0, 0), 188.97);
  EXPECT_EQ(cell(grid, 105.0, 0), -5177.16);
  EXPECT_EQ(cell(grid, 325.0, 182), 47393.79);
  for (const auto& row : grid.profits) {
    // A call is worth nothing at the least, so the loss ends at the cost.
    for (double profit : row) EXPECT_GE(profit, -6000.0);
  }
}

TEST(ProfitGrid, ZeroVolatilityValuesTheDiscountedPayoff) {
  leap::LeapSetup setup = at_the_money_example();
  setup.implied_vol = 0.0;
  const ProfitGrid grid = _profit_grid(setup, EXAMPLE_TODAY);
  // Without volatility the strike is just discounted: 150 - 144.1184 = 5.8816 a share, times 100
  // less 2000 gives -1411.84.
  EXPECT_EQ(cell(grid, 150.0, 0), -1411.84);
  EXPECT_EQ(cell(grid, 175.0, 182), 797.83);
  EXPECT_EQ(cell(grid, 325.0, 0), 16088.16);
  // 135 is below the discounted strike of 144.12, so the call is worth nothing and the whole cost
  // is lost.
  EXPECT_EQ(cell(grid, 135.0, 0), -2000.0);
}

TEST(ProfitGrid, AWorthlessStockLosesTheWholeCostEverywhere) {
  leap::LeapSetup setup = at_the_money_example();
  setup.current_price = 0.0;
  const ProfitGrid grid = _profit_grid(setup, EXAMPLE_TODAY);
  EXPECT_EQ(grid.prices, std::vector<double>(23, 0.0));
  for (const auto& row : grid.profits) {
    // Each row has price zero, where the call has no value on any date.
    EXPECT_EQ(row, std::vector<double>(11, -2000.0));
  }
}

TEST(ProfitGrid, ZeroDaysGiveASingleExpiryColumn) {
  leap::LeapSetup setup = at_the_money_example();
  setup.dte = 0;
  const ProfitGrid grid = _profit_grid(setup, EXAMPLE_TODAY);
  // Today is the day of expiry, so offset 0 holds the plain payoff and no time value.
  ASSERT_EQ(grid.dates.size(), 1u);
  EXPECT_EQ(cell(grid, 175.0, 0), 500.0);
  EXPECT_EQ(cell(grid, 150.0, 0), -2000.0);
}

TEST(ProfitGrid, DeepOutOfTheMoneyCellsLoseExactlyTheCost) {
  leap::LeapSetup setup = at_the_money_example();
  // The highest row is about 2.17 against a strike of 400, so even 50,000 shares' worth of calls
  // adds less than a cent. The result has to be exactly -0.5, with no trace of the tiny value.
  setup.current_price = 1.0;
  setup.strike = 400.0;
  setup.implied_vol = 12.5;
  setup.contracts = 500;
  setup.total_cost = 0.5;
  const ProfitGrid grid = _profit_grid(setup, EXAMPLE_TODAY);
  for (const auto& row : grid.profits) {
    for (double profit : row) EXPECT_EQ(profit, -0.5);
  }
}

TEST(ProfitGrid, RejectsSetupsWithoutADefinedGrid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each function spoils one field, so the two bad values are tried on four fields one at a time
  // and a failure cannot hide behind another.
  for (auto change : std::vector<void (*)(leap::LeapSetup&, double)>{
           [](leap::LeapSetup&s, double v) { s.current_price = v; },
           [](leap::LeapSetup&s, double v) { s.strike = v; },
           [](leap::LeapSetup&s, double v) { s.implied_vol = v; },
           [](leap::LeapSetup&s, double v) { s.total_cost = v; }}) {
    // Not a number needs its own check, since comparisons such as "less than zero" are false for
    // it and let it through.
    for (double bad : {nan, inf}) {
      leap::LeapSetup setup = at_the_money_example();
      change(setup, bad);
      EXPECT_THROW(_profit_grid(setup, EXAMPLE_TODAY), std::invalid_argument);
    }
  }
  leap::LeapSetup past = at_the_money_example();
  past.dte = -3;
  EXPECT_THROW(_profit_grid(past, EXAMPLE_TODAY), std::invalid_argument);
}

TEST(CellColor, RunsFromPaleToFullByShareOfTheScale) {
  // Half strength lies midway between the pale and the full colour, with fractions dropped: 229
  // and 64 give 146.5, shown as 146. With the scale of 0.6 raised to 1, a profit of 0.5 is again
  // half strength and not five sixths.
  const struct {
    double profit, scale;
    Rgb colour;
  } cases[] = {
      {0.0, 0.0, {229, 247, 236}},       // an all-zero grid
      {-0.0, 100.0, {229, 247, 236}},    // a negative zero is no loss
      {500.0, 1000.0, {146, 209, 169}},  // half strength
      {-500.0, 1000.0, {236, 168, 173}},  {1000.0, 1000.0, {64, 172, 103}},    // full strength
      {-1000.0, 1000.0, {219, 111, 121}}, {-5000.0, 1000.0, {219, 111, 121}},  // capped
      {0.5, 0.6, {146, 209, 169}},  // scale below 1 divides by 1
      {-0.5, 0.6, {236, 168, 173}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_cell_color(c.profit, c.scale), c.colour) << c.profit << " / " << c.scale;
  }
}

}  // namespace
}  // namespace leap_chart
