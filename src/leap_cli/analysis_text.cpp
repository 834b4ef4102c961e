#include "analysis_text.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "leap_common/numbers.hpp"

namespace leap_cli {
namespace {

using leap::format_fixed;
using leap::Grouping;
using leap::Sign;

constexpr const char* kSeparator =
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500";

std::string money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands);
}

std::string signed_money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands, Sign::always);
}

std::string percent(double fraction) {
  return format_fixed(fraction * 100.0, 1) + "%";
}

// Right-aligned in `width` columns; the texts here are ASCII.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string line(const char* label, const std::string& value) {
  std::string text = label;
  text.resize(24, ' ');
  return text + value;
}

// The index of the stock-like row whose time value costs least per month, the first of equals.
std::optional<std::size_t> cheapest_stock_like(const leap::LeapComparison& comparison) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    const auto& a = comparison.rows[i].analysis;
    if (a.delta / leap::SHARES_PER_CONTRACT < leap::STOCK_LIKE_DELTA) continue;
    if (!best || a.extrinsic_per_month < comparison.rows[*best].analysis.extrinsic_per_month) {
      best = i;
    }
  }
  return best;
}

std::string table_row(const std::string& marker, const leap::ComparedCall& row) {
  const auto& a = row.analysis;
  return marker + right("$" + leap::format_general(row.strike), 9) + right(money(row.premium), 12) +
         right(format_fixed(a.delta / leap::SHARES_PER_CONTRACT, 2), 8) +
         right(money(a.extrinsic_per_month), 15) +
         right(format_fixed(a.breakeven_move_pct, 1, Grouping::none, Sign::always) + "%", 11) +
         right(percent(a.probability_of_profit), 10);
}

}  // namespace

std::string format_analysis(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
  std::string text = "\U0001F4D0 POSITION ANALYSIS (Black-Scholes, r 4%, IV " +
                     format_fixed(setup.implied_vol, 1) + "% held)";
  text += "\n" +
          line("Delta:", format_fixed(a.delta, 1, Grouping::thousands, Sign::always) + " shares");
  text += "\n" + line("Theta per day:", signed_money(a.theta_per_day));
  text += "\n" + line("Vega per IV point:", signed_money(a.vega_per_point));
  text += "\n" + line("Probability of profit:", percent(a.probability_of_profit));
  text += "\n" + line("Model value:", money(a.model_value) + " per share vs premium " +
                                          money(setup.premium) + " (edge " +
                                          signed_money(a.model_edge) + ")");
  for (const auto& note : a.notes) text += "\nNote: " + note;
  return text;
}

std::string format_comparison(const leap::LeapComparison& comparison) {
  if (!comparison.message.empty()) return "\u274C " + comparison.message;

  std::string text = kSeparator;
  text += "\n\U0001F4CA LEAP COMPARISON \u2014 $" + comparison.symbol + " | Stock " +
          money(comparison.current_price);
  text += "\nOne contract per row; delta per share; extrinsic value per month of time;";
  text += "\nPoP: probability of ending above breakeven (Black-Scholes, r 4%, IV held).";
  text += "\n";
  text += kSeparator;

  const auto marked = cheapest_stock_like(comparison);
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

}  // namespace leap_cli
