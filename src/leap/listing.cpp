#include <cmath>
#include <leap/leap.hpp>
#include <string>

#include "leap_common/log.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/entry_points.hpp"
#include "leap_detail/expiration_lookup.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/quotes.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {

LeapResult list_leap_expirations_on(std::string_view raw_symbol, Date today) {
  const CallDeadline deadline;
  const std::string symbol = normalize_symbol(raw_symbol);
  LeapResult result;
  result.symbol = symbol;

  auto lookup = look_up_future_expirations(symbol, today);
  result.market_state = market_state_of(lookup.quote.feed.get());
  if (!lookup.error.empty()) {
    result.error = std::move(lookup.error);
    return result;
  }
  const TickerAndPrice& quote = lookup.quote;
  const DatedExpirations& kept = lookup.future;
  result.current_price = quote.price;

  const DatedExpirations leaps = split_leaps(kept).leaps;
  if (leaps.empty()) {
    result.error = no_leap_message(symbol, kept);
    return result;
  }

  std::vector<LeapReference> references;
  for (std::size_t i = 0; i < leaps.size(); ++i) {
    const std::string& expiration = leaps[i].first;
    const int dte = leaps[i].second;
    const auto failed = guarded([&] {
      const auto rows = quote.feed->fetch_calls(expiration);
      const auto nearest = nearest_the_money(
          rows, quote.price, [](const ChainRow& candidate) { return listed_strike(candidate); });
      if (!nearest) return;
      const ChainRow* row = &rows[*nearest];
      const Premium premium = _premium(*row);
      if (!premium.usable()) return;
      references.push_back({expiration, dte, *listed_strike(*row), premium.premium, premium.bid,
                            premium.ask, implied_vol_percent(*row), last_trade_time(*row),
                            quality_of(*row, quote.price, dte, today)});
    });
    if (!failed) continue;
    std::string why = failed->message;
    // Past the call's deadline every later chain would fail the same way: one warning for all.
    const std::size_t left_out = leaps.size() - i - 1;
    if (failed->out_of_time && left_out > 0) {
      why += "; " + std::to_string(left_out) + " later expiration" + (left_out == 1 ? "" : "s") +
             " not asked for";
    }
    warn("Call chain unavailable for %s %s: %s", symbol, expiration, why);
    if (failed->out_of_time) break;
  }
  result.market_state = market_state_of(quote.feed.get());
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
