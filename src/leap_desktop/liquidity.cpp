/*
 * Turns a call's open interest, volume and spread into display text. The cell functions show a
 * dash for an absent text, and the one-line summary is put together from the same helpers, so
 * table and line agree.
 */
#include "leap_desktop/liquidity.hpp"

namespace leap_desktop {
namespace {

const QString kDash = QStringLiteral("\u2014");

QString or_dash(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : kDash;
}

}  // namespace

QString liquidity_tip_text(const LiquidityWarnings& warnings) {
  return QString::fromStdString(leap::liquidity_tip(warnings));
}

QString liquidity_line(const leap::CallChoice& call) {
  const QString dot = QStringLiteral(" \u00b7 ");
  return "Open interest " + open_interest_cell(call.open_interest) + dot + "volume " +
         open_interest_cell(call.volume) + dot + "spread " + spread_of_premium(call.spread_pct);
}

// Tests for a value first, so an absent spread reads "not quoted" instead of a dash followed by
// "of the premium".
QString spread_of_premium(std::optional<double> spread_pct) {
  return spread_pct ? spread_cell(spread_pct) + " of the premium" : QStringLiteral("not quoted");
}

// Also formats the volume in liquidity_line.
QString open_interest_cell(std::optional<std::int64_t> open_interest) {
  return or_dash(leap::open_interest_text(open_interest));
}

QString spread_cell(std::optional<double> spread_pct) {
  return or_dash(leap::spread_text(spread_pct));
}

}  // namespace leap_desktop
