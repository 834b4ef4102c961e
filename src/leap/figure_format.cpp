/*
 * Turns a raw number into display text according to its figure kind, decimals and notation.
 * format_figure picks the layout; money outside the terminal notation goes through window_money,
 * and percentages in both notations go through percent. The two text helpers at the end feed in
 * shared constants, so shown assumptions follow the values used in calculation.
 */
#include <cmath>
#include <leap/figures.hpp>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

const std::string kNoBreakPercent = "\u00a0%";

std::string window_money(double value, int decimals, bool signed_gain) {
  // Formatting the magnitude lets the sign go before the dollar, and the zero test sees rounded
  // digits: 0.004 at two decimals gives "$0.00", without a plus even for a signed gain.
  const std::string digits = format_fixed(std::abs(value), decimals, Grouping::thousands);
  // Rounds to zero: no sign, so "-$0.00" never shows.
  if (digits.find_first_not_of("0.") == std::string::npos) return "$" + digits;
  if (value < 0) return "-$" + digits;
  return (signed_gain ? "+$" : "$") + digits;
}

std::string percent(double value, int decimals, Sign sign, Notation notation) {
  if (notation == Notation::terminal)
    return format_fixed(value, decimals, Grouping::none, sign) + "%";
  return format_fixed(value, decimals, Grouping::thousands, sign) + kNoBreakPercent;
}

}  // namespace

std::string format_figure(double value, FigureFormat format, Notation notation) {
  const int d = format.decimals;
  const bool terminal = notation == Notation::terminal;
  switch (format.kind) {
    case FigureKind::money:
      return terminal ? "$" + format_fixed(value, d, Grouping::thousands)
                      : window_money(value, d, false);
    case FigureKind::signed_money:
      return terminal ? "$" + format_fixed(value, d, Grouping::thousands, Sign::always)
                      : window_money(value, d, true);
    case FigureKind::percent:
      return percent(value, d, Sign::negative_only, notation);
    case FigureKind::signed_percent:
      return percent(value, d, Sign::always, notation);
    case FigureKind::probability:
      // Probabilities arrive as fractions: 0.25 becomes 25 before rounding.
      return percent(value * 100.0, d, Sign::negative_only, notation);
    case FigureKind::count:
      // Ignores format.decimals, so counts show no fraction.
      return format_fixed(value, 0, Grouping::thousands);
    case FigureKind::number:
      return format_fixed(value, d, Grouping::thousands);
    case FigureKind::signed_number:
      return format_fixed(value, d, Grouping::thousands, Sign::always);
    case FigureKind::multiple:
      return format_fixed(value, d, Grouping::thousands) + "\u00d7";
  }
  return format_fixed(value, d);
}

std::string risk_free_rate_text(Notation notation) {
  // The rate is a fraction, as solve_implied_vol discounts with it, so the probability kind scales
  // it; zero decimals hide any part of a percent.
  return format_figure(ANALYSIS_RISK_FREE_RATE, {FigureKind::probability, 0}, notation);
}

std::string stock_like_delta_text() {
  return format_fixed(STOCK_LIKE_DELTA, 2);
}

}  // namespace leap
