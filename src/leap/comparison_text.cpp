#include <cstddef>
#include <cstdint>
#include <leap/analysis.hpp>
#include <optional>
#include <string>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

constexpr const char* kSeparator =
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500";

std::string money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands);
}

std::string percent(double fraction) {
  return format_fixed(fraction * 100.0, 1) + "%";
}

// Right-aligned in `width` columns; the texts here are ASCII. A text too wide for its column
// still keeps a space before it, so that huge values never run into their neighbours.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

// Absent figures read as a dash, so a row never looks like a zero the service did not give.
std::string open_interest(const std::optional<std::int64_t>& value) {
  return value ? format_fixed(static_cast<double>(*value), 0, Grouping::thousands) : "-";
}

std::string spread(const std::optional<double>& spread_pct) {
  return spread_pct ? format_fixed(*spread_pct, 1) + "%" : "-";
}

// Column widths after the two of the marker: 76 columns in all, so a line fits 80 columns.
constexpr std::size_t kStrike = 8;
constexpr std::size_t kPremium = 11;
constexpr std::size_t kDelta = 7;
constexpr std::size_t kExtrinsic = 14;
constexpr std::size_t kMove = 9;
constexpr std::size_t kProbability = 8;
constexpr std::size_t kOpenInterest = 9;
constexpr std::size_t kSpread = 8;

std::string table_heading() {
  return "  " + right("Strike", kStrike) + right("Premium", kPremium) + right("Delta", kDelta) +
         right("Extrinsic/mo", kExtrinsic) + right("BE move", kMove) + right("PoP", kProbability) +
         right("OI", kOpenInterest) + right("Spread", kSpread);
}

std::string table_row(const std::string& marker, const ComparedCall& row) {
  const auto& a = row.analysis;
  return marker + right("$" + format_general(row.strike), kStrike) +
         right(money(row.premium), kPremium) +
         right(format_fixed(a.delta / SHARES_PER_CONTRACT, 2), kDelta) +
         right(money(a.extrinsic_per_month), kExtrinsic) +
         right(format_fixed(a.breakeven_move_pct, 1, Grouping::none, Sign::always) + "%", kMove) +
         right(percent(a.probability_of_profit), kProbability) +
         right(open_interest(row.open_interest), kOpenInterest) +
         right(spread(row.spread_pct), kSpread);
}

}  // namespace

std::string format_comparison(const LeapComparison& comparison) {
  if (!comparison.message.empty() && comparison.rows.empty()) {
    return "\u274C " + comparison.message;
  }

  std::string text = kSeparator;
  text += "\n\U0001F4CA LEAP COMPARISON \u2014 $" + comparison.symbol + " | Stock " +
          money(comparison.current_price);
  // Only a partial answer has a message and rows: it says what the table is missing.
  if (is_partial(comparison)) text += "\n\u26A0\uFE0F " + comparison.message;
  text += "\nOne contract per row; delta per share; extrinsic value per month of time;";
  text += "\nPoP: probability of ending above breakeven (Black-Scholes, r 4%, IV held).";
  text += "\nOI: open interest; spread: ask - bid in % of the premium; -: not quoted.";
  text += "\n";
  text += kSeparator;

  const auto marked = stock_like_pick(comparison.rows);
  std::string expiration;
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    const auto& row = comparison.rows[i];
    if (i == 0 || row.expiration != expiration) {
      expiration = row.expiration;
      text += "\n\n" + row.expiration + " (" + std::to_string(row.dte) + " DTE)";
      text += "\n" + table_heading();
    }
    text += "\n" + table_row(marked == i ? "* " : "  ", row);
  }

  text += "\n\n";
  text += marked ? "* lowest extrinsic value per month among calls of delta 0.70 or more"
                 : "No call has a delta of 0.70 or more.";
  text += "\n\U0001F4DA Educational only. Not a trade recommendation.\n";
  text += kSeparator;
  return text;
}

}  // namespace leap
