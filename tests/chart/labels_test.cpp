/*
 * Checks the exact wording, rounding and markers of the chart's text by comparing whole strings.
 * Titles and subtitles come from a setup whose fields are changed between calls. Column labels are
 * made from the list that _dates returns and row marks from the list of _prices, so a change to
 * those lists shows up here too.
 */
#include "leap_chart_detail/labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_fixtures.hpp"

namespace leap_chart {
namespace {

using testing::at_the_money_example;
using testing::EXAMPLE_TODAY;

TEST(TitleText, NamesSymbolStrikeAndCall) {
  leap::LeapSetup setup = at_the_money_example();
  EXPECT_EQ(_title_text(setup), "$NVDA 150 Call \u2014 Estimated P/L");
  setup.strike = 152.5;
  EXPECT_EQ(_title_text(setup), "$NVDA 152.5 Call \u2014 Estimated P/L");
}

TEST(SubtitleText, CountsContractsAndFormatsMoney) {
  leap::LeapSetup setup = at_the_money_example();
  EXPECT_EQ(_subtitle_text(setup),
            "Expiry 2026-12-30 | 1 contract | Premium $20.00 | Cost $2,000 | IV held at 30.0%");
  // The cost is printed as given, not recomputed: 3 contracts of 100 shares at 20.015 would make
  // 6,004.50. The volatility 41.25 is exact in binary, so it is a true tie and goes to the even
  // 41.2.
  setup.contracts = 3;
  setup.total_cost = 6000.0;
  setup.premium = 20.015;  // held just above 20.015: rounds up
  setup.implied_vol = 41.25;
  EXPECT_EQ(_subtitle_text(setup),
            "Expiry 2026-12-30 | 3 contracts | Premium $20.02 | Cost $6,000 | IV held at 41.2%");
}

TEST(ColumnLabels, ShowDatesThenExpiryOnlyOnTheLastColumn) {
  // Ten steps over 365 days are 36.5 days each, and halves go to the even day: the offsets start
  // 0, 36, 73, 110, which leaves 365, 329, 292 and 255 days.
  const std::vector<ColumnDate> dates = _dates(365, 11, EXAMPLE_TODAY);
  std::vector<std::string> date_labels;
  std::vector<std::string> day_labels;
  for (const ColumnDate& date : dates) {
    date_labels.push_back(_column_date_label(date, 365));
    day_labels.push_back(_dte_label(date, 365));
  }
  EXPECT_EQ(date_labels,
            (std::vector<std::string>{"Dec 30", "Feb 04", "Mar 13", "Apr 19", "May 25", "Jun 30",
                                      "Aug 06", "Sep 12", "Oct 18", "Nov 23", "Expiry"}));
  EXPECT_EQ(day_labels, (std::vector<std::string>{"365 DTE", "329 DTE", "292 DTE", "255 DTE",
                                                  "219 DTE", "183 DTE", "146 DTE", "109 DTE",
                                                  "73 DTE", "37 DTE", "0 DTE"}));
}

TEST(ColumnLabels, OneDaySetupHasTodayThenExpiry) {
  // Eleven columns are asked for, but one day has just two distinct dates. The size is asserted
  // because dates[1] is read below.
  const std::vector<ColumnDate> dates = _dates(1, 11, EXAMPLE_TODAY);
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(_column_date_label(dates[0], 1), "Dec 30");
  EXPECT_EQ(_dte_label(dates[0], 1), "1 DTE");
  EXPECT_EQ(_column_date_label(dates[1], 1), "Expiry");
  EXPECT_EQ(_dte_label(dates[1], 1), "0 DTE");
}

TEST(RowLabel, MarksRowsWithinHalfACentOfThePrice) {
  const struct {
    double price, current;
    const char* text;
    bool current_row;
  } cases[] = {
      {150.0, 150.0, "$150.00  \u2190 now", true},
      {155.0, 150.0, "$155.00", false},
      {1234.5, 1.0, "$1,234.50", false},
      {100.004, 100.0, "$100.00  \u2190 now", true},
      {100.006, 100.0, "$100.01", false},
      {0.01, 0.01, "$0.01  \u2190 now", true},
      {0.02, 0.01, "$0.02", false},
  };
  for (const auto& c : cases) {
    const RowLabel label = _row_label(c.price, c.current);
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.is_current, c.current_row) << c.text;
  }
}

TEST(RowLabel, EveryRepeatedRowAtTheCurrentPriceCarriesTheMarker) {
  // Thirteen rows lie within half a cent of a one-cent price, so the marker has to follow the
  // price and not a fixed row number.
  int marked = 0;
  for (double price : _prices(0.01)) marked += _row_label(price, 0.01).is_current;
  EXPECT_EQ(marked, 13);
  marked = 0;
  for (double price : _prices(0.15)) marked += _row_label(price, 0.15).is_current;
  EXPECT_EQ(marked, 1);
}

TEST(ValueLabel, AbbreviatesThousandsAndMillions) {
  // The unit is chosen before rounding, so 999.99 prints +1,000 and not +1.0k. 1250 is an exact
  // tie at 1.25 and goes to 1.2, while 1.35 is stored slightly high and goes to 1.4. The sign
  // outlives rounding to zero.
  const struct {
    double profit;
    const char* text;
  } cases[] = {
      {16094.74, "+16.1k"},
      {62.99, "+63"},
      {-500.0, "-500"},
      {-2000.0, "-2.0k"},
      {1250.0, "+1.2k"},
      {1350.0, "+1.4k"},
      {999.99, "+1,000"},
      {999.5, "+1,000"},
      {999950.0, "+1000.0k"},
      {999999.99, "+1000.0k"},
      {1000000.0, "+1.0m"},
      {-2500000.0, "-2.5m"},
      {0.0, "+0"},
      {-0.5, "-0"},
      {-0.0, "-0"},
      {-999.4, "-999"},
  };
  for (const auto& c : cases) EXPECT_EQ(_value_label(c.profit), c.text) << c.profit;
}

}  // namespace
}  // namespace leap_chart
