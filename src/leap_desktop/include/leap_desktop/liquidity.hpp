#ifndef LEAP_DESKTOP_LIQUIDITY_HPP
#define LEAP_DESKTOP_LIQUIDITY_HPP

#include <QString>
#include <leap/leap.hpp>
#include <optional>

namespace leap_desktop {

// A spread (ask - bid) above this percent of the premium costs a buyer a visible share of the
// premium the moment the order fills.
inline constexpr double WIDE_SPREAD_PCT = 10.0;
// Fewer open contracts than this and a quote may be stale and a fill far from the midpoint.
inline constexpr std::int64_t THIN_OPEN_INTEREST = 100;

// Why a call may be hard to trade at its quoted premium: one sentence per reason, or none.
struct LiquidityWarnings {
  std::optional<QString> spread;         // the spread is wide
  std::optional<QString> open_interest;  // few contracts are open
  bool any() const { return spread.has_value() || open_interest.has_value(); }
};

// Figures the service did not give are not judged: an absent open interest or spread warns of
// nothing.
LiquidityWarnings liquidity_warnings(std::optional<std::int64_t> open_interest,
                                     std::optional<double> spread_pct);
inline LiquidityWarnings liquidity_warnings(const leap::CallChoice& call) {
  return liquidity_warnings(call.open_interest, call.spread_pct);
}

// "1,234" or an em dash when absent; "12.3%" or an em dash when absent (the call table's style).
QString open_interest_cell(std::optional<std::int64_t> open_interest);
QString spread_cell(std::optional<double> spread_pct);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LIQUIDITY_HPP
