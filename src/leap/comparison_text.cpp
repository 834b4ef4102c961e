#include <cstddef>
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

// Right-aligned in `width` columns; the texts here are ASCII.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string table_row(const std::string& marker, const ComparedCall& row) {
  const auto& a = row.analysis;
  return marker + right("$" + format_general(row.strike), 9) + right(money(row.premium), 12) +
         right(format_fixed(a.delta / SHARES_PER_CONTRACT, 2), 8) +
         right(money(a.extrinsic_per_month), 15) +
         right(format_fixed(a.breakeven_move_pct, 1, Grouping::none, Sign::always) + "%", 11) +
         right(percent(a.probability_of_profit), 10);
}

}  // namespace

std::string format_comparison(const LeapComparison& comparison) {
  if (!comparison.message.empty()) return "\u274C " + comparison.message;

  std::string text = kSeparator;
  text += "\n\U0001F4CA LEAP COMPARISON \u2014 $" + comparison.symbol + " | Stock " +
          money(comparison.current_price);
  text += "\nOne contract per row; delta per share; extrinsic value per month of time;";
  text += "\nPoP: probability of ending above breakeven (Black-Scholes, r 4%, IV held).";
  text += "\n";
  text += kSeparator;

  const auto marked = stock_like_pick(comparison.rows);
  std::string expiration;
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    const auto& row = comparison.rows[i];
    if (i == 0 || row.expiration != expiration) {
      expiration = row.expiration;
      text += "\n\n" + row.expiration + " (" + std::to_string(row.dte) + " DTE)";
      text += "\n  " + right("Strike", 9) + right("Premium", 12) + right("Delta", 8) +
              right("Extrinsic/mo", 15) + right("BE move", 11) + right("PoP", 10);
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
