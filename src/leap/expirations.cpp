/*
 * Offers the choices for a symbol: the expirations to pick from, and the usable calls of one
 * expiration. Each answer carries either its list or a message saying why there is none, together
 * with the market state. The price is reported with expirations only, and is 0 when the lookup
 * itself failed.
 */
#include <algorithm>
#include <leap/leap.hpp>
#include <string>

#include "leap_common/log.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/entry_points.hpp"
#include "leap_detail/expiration_lookup.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/quotes.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {

ExpirationsAnswer get_leap_expirations_on(std::string_view raw_symbol, Date today) {
  const CallDeadline deadline;
  const std::string symbol = normalize_symbol(raw_symbol);

  auto lookup = look_up_future_expirations(symbol, today);
  // Read before the error test so that a failed lookup reports the market state too.
  auto state = market_state_of(lookup.quote.feed.get());
  if (!lookup.error.empty()) return {0.0, {}, std::move(lookup.error), std::move(state)};
  const double price = lookup.quote.price;
  DatedExpirations& kept = lookup.future;
  // The trimming below counts from the end of the list, so the dates must be in ascending order
  // first.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  auto [leaps, offered] = split_leaps(kept);
  if (leaps.empty()) return {price, {}, no_leap_message(symbol, kept), std::move(state)};

  if (offered.size() > static_cast<std::size_t>(ADDITIONAL_NEARER_EXPIRATIONS)) {
    // Drops the earliest dates and keeps those closest to the LEAPs: with five nearer dates and a
    // limit of two, the first three go. The size test keeps the iterator arithmetic within the
    // list.
    offered.erase(offered.begin(), offered.end() - ADDITIONAL_NEARER_EXPIRATIONS);
  }
  offered.insert(offered.end(), leaps.begin(), leaps.end());
  return {price, std::move(offered), "", std::move(state)};
}

ExpirationsAnswer get_leap_expirations(std::string_view symbol) {
  return get_leap_expirations_on(symbol, today_local());
}

CallChoicesAnswer get_call_choices(std::string_view raw_symbol, std::string_view expiration) {
  const CallDeadline deadline;
  const std::string symbol = normalize_symbol(raw_symbol);

  std::unique_ptr<TickerFeed> feed;
  std::vector<ChainRow> rows;
  // The feed is declared outside the guarded call so that its market state can still be read after
  // a failed fetch. It is null if opening it failed.
  const auto failed = guarded([&] {
    feed = open_call_feed(symbol);
    rows = feed->fetch_calls(expiration);
  });
  auto state = market_state_of(feed.get());
  if (failed) {
    warn("Call chain unavailable for %s %s: %s", symbol, expiration, failed->message);
    return {{}, std::string(DATA_UNAVAILABLE), std::move(state)};
  }
  if (rows.empty()) return {{}, std::string(messages::NO_CALLS_LISTED), std::move(state)};

  // Rows without a strike cannot be offered; the rest go lowest strike first, ties as listed.
  std::erase_if(rows, [](const ChainRow& row) { return !listed_strike(row); });
  // The comparison dereferences the strikes, so the rows without one must be removed before this
  // sort.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ChainRow& a, const ChainRow& b) { return *a.strike < *b.strike; });

  std::vector<CallChoice> choices;
  for (const auto& row : rows) {
    const Premium quote = _premium(row);
    // One unusable quote only drops its own row; the answer becomes an error when no row is left.
    if (!quote.usable()) continue;
    // Filled by position, so the order must follow the fields of CallChoice.
    choices.push_back({*row.strike, quote.premium, quote.bid, quote.ask, implied_vol_percent(row),
                       listed_count(row.open_interest), listed_count(row.volume),
                       spread_percent(quote), last_trade_time(row),
                       present(row.implied_volatility)});
  }
  if (choices.empty()) {
    return {{}, std::string(messages::NO_USABLE_CALLS), std::move(state)};
  }
  return {std::move(choices), "", std::move(state)};
}

}  // namespace leap
