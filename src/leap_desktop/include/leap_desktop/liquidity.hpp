#ifndef LEAP_DESKTOP_LIQUIDITY_HPP
#define LEAP_DESKTOP_LIQUIDITY_HPP

// The library's liquidity rule (leap/liquidity.hpp) in the window's texts and colours.

#include <QColor>
#include <QString>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap/liquidity.hpp>
#include <optional>

namespace leap_desktop {

using leap::is_thin;
using leap::is_wide;
using leap::LiquidityWarnings;
using leap::THIN_OPEN_INTEREST;
using leap::WIDE_SPREAD_PCT;

// The one warning colour of the window: the cells of the call table and Compare LEAPs, the
// line under the call table and the Analysis tab's figures.
inline const QColor LIQUIDITY_WARNING_BACKGROUND(255, 232, 196);
inline const QColor LIQUIDITY_WARNING_TEXT(150, 70, 0);
// For a label that warns on a background of its own (the Analysis tab's figures).
inline const QString LIQUIDITY_WARNING_STYLE =
    QStringLiteral("color: %1; font-weight: bold;").arg(LIQUIDITY_WARNING_TEXT.name());

inline LiquidityWarnings liquidity_warnings(const leap::CallChoice& call) {
  return leap::liquidity_warnings(call.open_interest, call.spread_pct);
}
using leap::liquidity_warnings;

// The sentences of `warnings`, open interest first, one a line; empty when there are none.
QString liquidity_tip_text(const LiquidityWarnings& warnings);

// The call's figures in one line for under the call table: "Open interest 3,545 \u00b7 volume
// 141 \u00b7 spread 4.0% of the premium", with an em dash or "not quoted" where absent.
QString liquidity_line(const leap::CallChoice& call);

// "1,234" or an em dash when absent; "12.3%" or an em dash when absent (the call table's style).
QString open_interest_cell(std::optional<std::int64_t> open_interest);
QString spread_cell(std::optional<double> spread_pct);
// "12.3% of the premium", or "not quoted" when absent.
QString spread_of_premium(std::optional<double> spread_pct);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LIQUIDITY_HPP
