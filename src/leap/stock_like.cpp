/*
 * Finds, among compared calls, the one that is tradable, whose rounded delta reaches
 * STOCK_LIKE_DELTA and whose extrinsic cost per month is lowest, and gives its index in the list.
 */
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/liquidity.hpp>

namespace leap {

double shown_delta(const ComparedCall& call) {
  // Two decimals: 0.696 becomes 69.6, then 70, then 0.70.
  return std::round(delta_per_contract(call) * 100.0) / 100.0;
}

bool live_quote(const ComparedCall& call) {
  if (call.quality) return call.quality->live_quote;
  return call.bid > 0 && call.ask > 0 && call.bid <= call.ask;
}

bool tradable(const ComparedCall& call) {
  return call.analysis.priced && live_quote(call) && !is_thin(call.open_interest) &&
         !is_wide(call.spread_pct);
}

std::optional<std::size_t> stock_like_pick(const std::vector<ComparedCall>& rows) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!tradable(rows[i])) continue;
    // The tolerance keeps a rounded 0.70 from falling just under the constant.
    if (shown_delta(rows[i]) < STOCK_LIKE_DELTA - 1e-9) continue;
    // Strictly less, so the earlier row keeps a tie; without a qualifying row the result stays
    // empty.
    if (!best || rows[i].analysis.extrinsic_per_month < rows[*best].analysis.extrinsic_per_month) {
      best = i;
    }
  }
  return best;
}

}  // namespace leap
