#ifndef LEAP_CHART_DETAIL_LABELS_HPP
#define LEAP_CHART_DETAIL_LABELS_HPP

#include <leap/leap.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The shorter lines of a chart laid out for a small picture.
inline constexpr std::string_view SHORT_LEGEND = "Green = profit  \u2022  Red = loss";
inline constexpr std::string_view SHORT_FOOTER =
    "Black\u2013Scholes estimates at constant IV. Educational only.";

// "Exp 2026-12-30 | 1 contract | Cost $2,000 | IV 30.0%", then any "| dividend yield 1.50 %".
std::string _short_subtitle_text(const leap::LeapSetup& setup,
                                 std::optional<double> dividend_yield);

// A row's price in whole dollars: "$150".
std::string _whole_price_label(double price);

// A profit in at most four characters after the sign: "+12k" for "+12.3k", "+850".
std::string _compact_value_label(double profit);

// "Jan" and "05", or "Exp" and the day, for a date heading on two lines.
std::pair<std::string, std::string> _column_date_lines(const ColumnDate& column, int dte);

// "$NVDA 150 Call — Estimated P/L"
std::string _title_text(const leap::LeapSetup& setup);

// "Expiry 2026-12-30 | 1 contract | Premium $20.00 | Cost $2,000 | IV held at 30.0%"
// With a dividend yield (percent) it ends "| dividend yield 1.50 %".
std::string _subtitle_text(const leap::LeapSetup& setup,
                           std::optional<double> dividend_yield = std::nullopt);

// "dividend yield 1.50 %"
std::string _dividend_text(double dividend_yield);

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
