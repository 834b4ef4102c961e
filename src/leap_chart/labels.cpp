/*
 * Builds the texts drawn on the chart: title, subtitles, and the labels for dates, prices and
 * profits. Each function works only from its arguments and returns new strings, so they can be
 * called in any order. The long subtitle explains where a solved volatility comes from, while the
 * short one gives just the number. The narrow label forms lean on the wider ones: the compact
 * profit label hands smaller amounts to the normal one, and the two-line date cuts its month out
 * of the one-line date.
 */
#include "leap_chart_detail/labels.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>

#include "leap_common/numbers.hpp"

namespace leap_chart {

using leap::format_fixed;
using leap::Grouping;
using leap::Sign;

std::string _title_text(const leap::LeapSetup& setup) {
  return "$" + setup.symbol + " " + leap::format_general(setup.strike) +
         " Call \u2014 Estimated P/L";
}

namespace {

// The volatility the chart holds, and where it comes from when it is not the chain's: a chain
// without a market figure is drawn at the volatility its premium implies.
std::string held_volatility(const leap::LeapSetup& setup) {
  // The long form needs a quality record, a source of "solved" and a solved figure. An absent
  // source compares unequal to "solved", so it also takes the plain form.
  const auto& quality = setup.quality;
  if (!quality || quality->model_iv_source != "solved" || !quality->model_iv) {
    return format_fixed(setup.implied_vol, 1) + "%";
  }
  // A premium source other than "last" or "mid" is printed under its own name.
  std::string from = "the " + (quality->premium_source == "last"  ? std::string("last trade")
                               : quality->premium_source == "mid" ? std::string("midpoint")
                                                                  : quality->premium_source);
  // Only a last trade gets its date, and only when one is known; the midpoint is named without
  // one.
  if (quality->premium_source == "last" && quality->last_trade)
    from += " of " + *quality->last_trade;
  return format_fixed(*quality->model_iv, 1) + "% (solved from " + from + "; the chain lists " +
         format_fixed(setup.implied_vol, 1) + "%)";
}

}  // namespace

std::string _dividend_text(double dividend_yield) {
  return "dividend yield " + format_fixed(dividend_yield, 2) + " %";
}

std::string _subtitle_text(const leap::LeapSetup& setup, std::optional<double> dividend_yield) {
  std::string text = "Expiry " + setup.expiration + " | " + std::to_string(setup.contracts) +
                     " contract" + (setup.contracts == 1 ? "" : "s") + " | Premium $" +
                     format_fixed(setup.premium, 2) + " | Cost $" +
                     format_fixed(setup.total_cost, 0, Grouping::thousands) + " | IV held at " +
                     held_volatility(setup);
  // An engaged optional is what counts, not its value: a what-if yield of 0 is still written out.
  if (dividend_yield) text += " | " + _dividend_text(*dividend_yield);
  return text;
}

std::string _short_subtitle_text(const leap::LeapSetup& setup,
                                 std::optional<double> dividend_yield) {
  // Uses the volatility the model works with, or the chain's when the model has none, and leaves
  // out where it came from to save width.
  std::string text = "Exp " + setup.expiration + " | " + std::to_string(setup.contracts) +
                     " contract" + (setup.contracts == 1 ? "" : "s") + " | Cost $" +
                     format_fixed(setup.total_cost, 0, Grouping::thousands) + " | IV " +
                     format_fixed(leap::model_iv(setup).value_or(setup.implied_vol), 1) + "%";
  if (dividend_yield) text += " | " + _dividend_text(*dividend_yield);
  return text;
}

std::string _whole_price_label(double price) {
  return "$" + format_fixed(price, 0, Grouping::thousands);
}

std::string _compact_value_label(double profit) {
  // The absolute size picks the unit and the signed profit is what gets printed, so gains and
  // losses switch units at the same amounts. For example 12,345 becomes "+12k", while 9,876 falls
  // through to _value_label and becomes "+9.9k".
  const double size = std::abs(profit);
  if (size >= 10'000'000.0)
    return format_fixed(profit / 1'000'000.0, 0, Grouping::none, Sign::always) + "m";
  if (size >= 1'000'000.0)
    return format_fixed(profit / 1'000'000.0, 1, Grouping::none, Sign::always) + "m";
  if (size >= 10'000.0)
    return format_fixed(profit / 1'000.0, 0, Grouping::none, Sign::always) + "k";
  return _value_label(profit);
}

std::pair<std::string, std::string> _column_date_lines(const ColumnDate& column, int dte) {
  const unsigned day = static_cast<unsigned>(column.date.day());
  char number[4];
  // The remainder keeps the number to two digits, which with the terminator fits the four-byte
  // buffer.
  std::snprintf(number, sizeof number, "%02u", day % 100);
  if (column.offset == dte) return {"Exp", number};
  const std::string label = _column_date_label(column, dte);
  return {label.substr(0, 3), number};
}

std::string _column_date_label(const ColumnDate& column, int dte) {
  // Expiry is recognised by the column's day offset, not by its calendar date.
  if (column.offset == dte) return "Expiry";
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned month = static_cast<unsigned>(column.date.month());
  const unsigned day = static_cast<unsigned>(column.date.day());
  char buffer[16];
  // A calendar date type can hold a month outside 1 to 12, so the range is tested before the month
  // indexes the table.
  std::snprintf(buffer, sizeof buffer, "%s %02u",
                month >= 1 && month <= 12 ? kMonths[month - 1] : "???", day);
  return buffer;
}

std::string _dte_label(const ColumnDate& column, int dte) {
  // Offsets count forward from the first day, so the days left shrink to the right: with a dte of
  // 400, offset 100 reads "300 DTE".
  return std::to_string(dte - column.offset) + " DTE";
}

RowLabel _row_label(double price, double current_price) {
  RowLabel label{
      leap::format_figure(price, {leap::FigureKind::money, 2}, leap::Notation::terminal)};
  // Half a cent of tolerance lets a computed row price match without being bit-for-bit equal:
  // 150.004 counts as a current price of 150, 150.01 does not.
  label.is_current = std::abs(price - current_price) < 0.005;
  if (label.is_current) label.text += "  \u2190 now";
  return label;
}

std::string _value_label(double profit) {
  // Steps at a thousand and a million, one decimal each: 1,234 gives "+1.2k", 2,500,000 gives
  // "+2.5m", and 950 stays "+950".
  const double size = std::abs(profit);
  if (size >= 1'000'000.0)
    return format_fixed(profit / 1'000'000.0, 1, Grouping::none, Sign::always) + "m";
  if (size >= 1'000.0) return format_fixed(profit / 1'000.0, 1, Grouping::none, Sign::always) + "k";
  return format_fixed(profit, 0, Grouping::thousands, Sign::always);
}

}  // namespace leap_chart
