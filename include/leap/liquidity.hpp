#ifndef LEAP_LIQUIDITY_HPP
#define LEAP_LIQUIDITY_HPP

// Whether a call can be traded near its quoted premium: one rule for every front end.

#include <cstdint>
#include <optional>
#include <string>

namespace leap {

// A spread (ask - bid) above this percent of the premium costs a buyer a visible share of the
// premium the moment the order fills.
inline constexpr double WIDE_SPREAD_PCT = 10.0;
// Fewer open contracts than this and a quote may be stale and a fill far from the midpoint.
inline constexpr std::int64_t THIN_OPEN_INTEREST = 100;

// The rule itself, for views that mark a cell without the sentences. Figures the service did
// not give are not judged.
inline bool is_thin(std::optional<std::int64_t> open_interest) {
  return open_interest && *open_interest < THIN_OPEN_INTEREST;
}
inline bool is_wide(std::optional<double> spread_pct) {
  return spread_pct && *spread_pct > WIDE_SPREAD_PCT;
}

// Why a call may be hard to trade at its quoted premium: one sentence per reason, or none.
struct LiquidityWarnings {
  std::optional<std::string> spread;         // the spread is wide
  std::optional<std::string> open_interest;  // few contracts are open
  bool any() const { return spread.has_value() || open_interest.has_value(); }
};
LiquidityWarnings liquidity_warnings(std::optional<std::int64_t> open_interest,
                                     std::optional<double> spread_pct);

// The sentences, open interest first, one a line; empty when there are none.
std::string liquidity_tip(const LiquidityWarnings& warnings);

// The short reasons for one line of text: "few contracts open, wide spread"; empty for none.
std::string liquidity_reasons(std::optional<std::int64_t> open_interest,
                              std::optional<double> spread_pct);

// "3,545", or none when absent; "4.0%" likewise.
std::optional<std::string> open_interest_text(std::optional<std::int64_t> open_interest);
std::optional<std::string> spread_text(std::optional<double> spread_pct);

}  // namespace leap

#endif  // LEAP_LIQUIDITY_HPP
