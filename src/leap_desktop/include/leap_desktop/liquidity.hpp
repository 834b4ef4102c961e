#ifndef LEAP_DESKTOP_LIQUIDITY_HPP
#define LEAP_DESKTOP_LIQUIDITY_HPP

#include <QColor>
#include <QString>
#include <cstdint>
#include <leap/leap.hpp>
#include <optional>

namespace leap_desktop {

// A spread (ask - bid) above this percent of the premium costs a buyer a visible share of the
// premium the moment the order fills.
inline constexpr double WIDE_SPREAD_PCT = 10.0;
// Fewer open contracts than this and a quote may be stale and a fill far from the midpoint.
inline constexpr std::int64_t THIN_OPEN_INTEREST = 100;

// The rule itself, for views that colour a cell without the sentences. Absent figures are not
// judged.
inline bool is_thin(std::optional<std::int64_t> open_interest) {
  return open_interest && *open_interest < THIN_OPEN_INTEREST;
}
inline bool is_wide(std::optional<double> spread_pct) {
  return spread_pct && *spread_pct > WIDE_SPREAD_PCT;
}

// Why a call may be hard to trade at its quoted premium: one sentence per reason, or none.
struct LiquidityWarnings {
  std::optional<QString> spread;         // the spread is wide
  std::optional<QString> open_interest;  // few contracts are open
  bool any() const { return spread.has_value() || open_interest.has_value(); }
};

// The colours of a table cell whose figure warns (the call table, Compare LEAPs).
inline const QColor LIQUIDITY_WARNING_BACKGROUND(255, 232, 196);
inline const QColor LIQUIDITY_WARNING_TEXT(150, 70, 0);

// Figures the service did not give are not judged: an absent open interest or spread warns of
// nothing.
LiquidityWarnings liquidity_warnings(std::optional<std::int64_t> open_interest,
                                     std::optional<double> spread_pct);
inline LiquidityWarnings liquidity_warnings(const leap::CallChoice& call) {
  return liquidity_warnings(call.open_interest, call.spread_pct);
}

// The sentences of `warnings`, open interest first, one a line; empty when there are none.
QString liquidity_tip(const LiquidityWarnings& warnings);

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
