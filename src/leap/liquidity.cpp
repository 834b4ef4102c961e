#include <leap/liquidity.hpp>

#include "leap_common/numbers.hpp"

namespace leap {

std::optional<std::string> open_interest_text(std::optional<std::int64_t> open_interest) {
  if (!open_interest) return std::nullopt;
  return format_fixed(static_cast<double>(*open_interest), 0, Grouping::thousands);
}

std::optional<std::string> spread_text(std::optional<double> spread_pct) {
  if (!spread_pct) return std::nullopt;
  return format_fixed(*spread_pct, 1) + "%";
}

LiquidityWarnings liquidity_warnings(std::optional<std::int64_t> open_interest,
                                     std::optional<double> spread_pct) {
  LiquidityWarnings warnings;
  if (is_wide(spread_pct)) {
    warnings.spread = "The spread is " + *spread_text(spread_pct) +
                      " of the premium: buying at the ask and selling at the bid loses that "
                      "much before the stock moves at all.";
  }
  if (is_thin(open_interest)) {
    warnings.open_interest = "Open interest is only " + *open_interest_text(open_interest) +
                             ": with so few contracts open the quote may be stale and a fill "
                             "may land far from the midpoint.";
  }
  return warnings;
}

std::string liquidity_tip(const LiquidityWarnings& warnings) {
  std::string text;
  for (const auto& warning : {warnings.open_interest, warnings.spread}) {
    if (!warning) continue;
    if (!text.empty()) text += '\n';
    text += *warning;
  }
  return text;
}

std::string liquidity_reasons(std::optional<std::int64_t> open_interest,
                              std::optional<double> spread_pct) {
  std::string text;
  if (is_thin(open_interest)) text = "few contracts open";
  if (is_wide(spread_pct)) text += (text.empty() ? "" : ", ") + std::string("wide spread");
  return text;
}

}  // namespace leap
