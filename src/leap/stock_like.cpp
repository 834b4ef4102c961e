#include <cmath>
#include <leap/analysis.hpp>

namespace leap {

double shown_delta(const ComparedCall& call) {
  return std::round(delta_per_contract(call) * 100.0) / 100.0;
}

std::optional<std::size_t> stock_like_pick(const std::vector<ComparedCall>& rows) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The tolerance keeps a rounded 0.70 from falling just under the constant.
    if (shown_delta(rows[i]) < STOCK_LIKE_DELTA - 1e-9) continue;
    if (!best || rows[i].analysis.extrinsic_per_month < rows[*best].analysis.extrinsic_per_month) {
      best = i;
    }
  }
  return best;
}

}  // namespace leap
