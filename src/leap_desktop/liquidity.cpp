/*
 * Turns a call's open interest, volume and spread into display text: single cells, a one-line
 * summary, and warnings that can be joined into one text. The two cell formatters at the end serve
 * the other functions, so a missing count looks the same in each.
 */
#include "leap_desktop/liquidity.hpp"

#include <QStringList>

#include "leap_common/numbers.hpp"

namespace leap_desktop {
namespace {

const QString DASH = QStringLiteral("\u2014");

}  // namespace

LiquidityWarnings liquidity_warnings(std::optional<std::int64_t> open_interest,
                                     std::optional<double> spread_pct) {
  LiquidityWarnings warnings;
  if (is_wide(spread_pct)) {
    warnings.spread = "The spread is " + spread_cell(spread_pct) +
                      " of the premium: buying at the ask and selling at the bid loses that "
                      "much before the stock moves at all.";
  }
  if (is_thin(open_interest)) {
    warnings.open_interest = "Open interest is only " + open_interest_cell(open_interest) +
                             ": with so few contracts open the quote may be stale and a fill "
                             "may land far from the midpoint.";
  }
  return warnings;
}

QString liquidity_tip(const LiquidityWarnings& warnings) {
  QStringList lines;
  // Open interest comes first when both are set; with neither set the result is an empty string.
  for (const auto& warning : {warnings.open_interest, warnings.spread}) {
    if (warning) lines.push_back(*warning);
  }
  return lines.join('\n');
}

QString liquidity_line(const leap::CallChoice& call) {
  const QString dot = QStringLiteral(" \u00b7 ");
  // Volume is a count too, so it shares the open interest format, dash included.
  return "Open interest " + open_interest_cell(call.open_interest) + dot + "volume " +
         open_interest_cell(call.volume) + dot + "spread " + spread_of_premium(call.spread_pct);
}

QString spread_of_premium(std::optional<double> spread_pct) {
  // Tests for a missing spread itself, or the dash from spread_cell would run into "of the
  // premium".
  return spread_pct ? spread_cell(spread_pct) + " of the premium" : QStringLiteral("not quoted");
}

QString open_interest_cell(std::optional<std::int64_t> open_interest) {
  // Only a missing count gives the dash; zero is formatted as a number.
  if (!open_interest) return DASH;
  return QString::fromStdString(
      leap::format_fixed(static_cast<double>(*open_interest), 0, leap::Grouping::thousands));
}

QString spread_cell(std::optional<double> spread_pct) {
  if (!spread_pct) return DASH;
  // The value is already in percent: 12.34 gives "12.3%".
  return QString::fromStdString(leap::format_fixed(*spread_pct, 1)) + "%";
}

}  // namespace leap_desktop
