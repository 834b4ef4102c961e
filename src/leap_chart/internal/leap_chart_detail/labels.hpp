#ifndef LEAP_CHART_DETAIL_LABELS_HPP
#define LEAP_CHART_DETAIL_LABELS_HPP

#include <leap/leap.hpp>
#include <string>
#include <string_view>

#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

inline constexpr std::string_view LEGEND =
    "Rows: possible stock prices  \u2022  Columns: future dates  \u2022  Green = profit  \u2022  "
    "Red = loss";
inline constexpr std::string_view STOCK_PRICE_HEADING = "Stock price";
inline constexpr std::string_view ESTIMATES_FOOTER =
    "Estimates use Black\u2013Scholes with constant implied volatility. Actual option prices vary "
    "with IV, rates, dividends, and liquidity.";
inline constexpr std::string_view EDUCATIONAL_FOOTER = leap::EDUCATIONAL_NOTE;

// "$NVDA 150 Call — Estimated P/L"
std::string _title_text(const leap::LeapSetup& setup);

// "Expiry 2026-12-30 | 1 contract | Premium $20.00 | Cost $2,000 | IV held at 30.0%"
std::string _subtitle_text(const leap::LeapSetup& setup);

// "Expiry" for the expiry column, else the valuation date as "Feb 04".
std::string _column_date_label(const ColumnDate& column, int dte);

// "365 DTE": days left at that column.
std::string _dte_label(const ColumnDate& column, int dte);

struct RowLabel {
  std::string text;
  bool is_current = false;  // within half a cent of the current price; drawn larger
};

// "$1,234.50", with "  ← now" on a row at the current price.
RowLabel _row_label(double price, double current_price);

// A cell's profit, short: "+16.1k", "-2.5m", "+63", "-0".
std::string _value_label(double profit);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_LABELS_HPP
