#include <cmath>
#include <leap/leap.hpp>
#include <string>

#include "leap/entry_points.hpp"
#include "leap/expiration_lookup.hpp"
#include "leap/guarded.hpp"
#include "leap/log.hpp"
#include "leap/quotes.hpp"
#include "leap/unicode.hpp"

namespace leap {
namespace {

// The row whose strike is closest to the price; the first listed of equally close rows.
const ChainRow* reference_row(const std::vector<ChainRow>& rows, double price) {
  const ChainRow* best = nullptr;
  double best_distance = 0.0;
  for (const auto& row : rows) {
    const auto strike = present(row.strike);
    if (!strike) continue;
    const double distance = std::abs(*strike - price);
    if (!best || distance < best_distance) {
      best = &row;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

LeapResult list_leap_expirations_on(std::string_view raw_symbol, Date today) {
  const std::string symbol = normalize_symbol(raw_symbol);
  LeapResult result;
  result.symbol = symbol;

  auto lookup = look_up_future_expirations(symbol, today);
  if (!lookup.error.empty()) {
    result.error = std::move(lookup.error);
    return result;
  }
  const TickerAndPrice& quote = lookup.quote;
  const DatedExpirations& kept = lookup.future;
  result.current_price = quote.price;

  DatedExpirations leaps;
  for (const auto& pair : kept) {
    if (pair.second >= MIN_LEAP_DTE) leaps.push_back(pair);
  }
  if (leaps.empty()) {
    result.error = no_leap_message(symbol, kept);
    return result;
  }

  std::vector<LeapReference> references;
  for (const auto& dated : leaps) {
    // Plain names: clang 14 cannot capture a structured binding in the lambda below.
    const std::string& expiration = dated.first;
    const int dte = dated.second;
    const auto failed = guarded([&] {
      const auto rows = quote.feed->fetch_calls(expiration);
      const ChainRow* row = reference_row(rows, quote.price);
      if (!row) return;
      const Premium premium = _premium(*row);
      if (!(premium.premium > 0)) return;
      references.push_back({expiration, dte, *present(row->strike), premium.premium, premium.bid,
                            premium.ask, implied_vol_percent(*row)});
    });
    if (failed) warn("Call chain unavailable for %s %s: %s", symbol, expiration, failed->message);
  }
  if (references.empty()) {
    result.error = DATA_UNAVAILABLE;
    return result;
  }
  result.references = std::move(references);
  return result;
}

LeapResult list_leap_expirations(std::string_view symbol) {
  return list_leap_expirations_on(symbol, today_local());
}

}  // namespace leap
