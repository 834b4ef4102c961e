/*
 * Reads a symbol's quote and its listed expirations, keeps those still ahead, and separates the
 * LEAPs from the nearer ones or words the answer when there are none.
 */
#include "leap_detail/expiration_lookup.hpp"

#include <leap/leap.hpp>

#include "leap_common/log.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/messages.hpp"

namespace leap {

ExpirationLookup look_up_future_expirations(const std::string& symbol, Date today) {
  ExpirationLookup lookup;
  const auto failed = guarded([&] {
    lookup.quote = _ticker_and_price(symbol);
    for (auto& expiration : lookup.quote.feed->fetch_expirations()) {
      // A listed text that is no date is a fault of the market data, not an unknown ticker.
      const auto date = parse_date(expiration);
      if (!date) {
        // Thrown inside the guarded span, so one bad text fails the whole lookup. The quote and
        // the expirations gathered before it stay in the result, which is why callers must check
        // error first.
        throw FeedError(messages::listed_expiration_not_a_date(expiration));
      }
      const int dte = days_between(today, *date);
      // An expiration of today counts as past.
      if (dte > 0) lookup.future.emplace_back(std::move(expiration), dte);
    }
  });
  if (failed) {
    if (!failed->not_found) {
      warn("LEAP expiration lookup unavailable for %s: %s", symbol, failed->message);
    }
    lookup.error = failed->not_found ? TICKER_NOT_FOUND : DATA_UNAVAILABLE;
  }
  return lookup;
}

SplitExpirations split_leaps(const DatedExpirations& expirations) {
  SplitExpirations split;
  for (const auto& pair : expirations) {
    (is_leap(pair.second) ? split.leaps : split.nearer).push_back(pair);
  }
  return split;
}

std::string no_leap_message(const std::string& symbol, const DatedExpirations& future) {
  if (future.empty()) return messages::no_future_options(symbol);
  // Needs the empty check above; the strict comparison below keeps the first of equally long
  // expirations.
  const auto* longest = &future.front();
  for (const auto& pair : future) {
    if (pair.second > longest->second) longest = &pair;
  }
  return messages::no_leap_length_options(symbol, longest->first, longest->second);
}

}  // namespace leap
