#ifndef LEAP_DETAIL_EXPIRATION_LOOKUP_HPP
#define LEAP_DETAIL_EXPIRATION_LOOKUP_HPP

#include <string>
#include <utility>
#include <vector>

#include "leap_common/dates.hpp"
#include "leap_detail/quotes.hpp"

namespace leap {

// Expiration texts with their days to expiry.
using DatedExpirations = std::vector<std::pair<std::string, int>>;

struct ExpirationLookup {
  TickerAndPrice quote;
  DatedExpirations future;  // DTE above 0, in the order the market data lists them
  std::string error;        // empty on success
};

// The quote and the future expirations of a normalised symbol, in one guarded span: a
// NotFoundError answers TICKER_NOT_FOUND; any other failure (a listed text that is not a date
// included) is logged and answers DATA_UNAVAILABLE.
ExpirationLookup look_up_future_expirations(const std::string& symbol, Date today);

// The LEAPs and the nearer expirations of a list, each in the list's order.
struct SplitExpirations {
  DatedExpirations leaps;
  DatedExpirations nearer;
};
SplitExpirations split_leaps(const DatedExpirations& expirations);

// The answer when no future expiration is a LEAP: names the longest one, the first of equally
// long ones in the given order, or says there is no future expiration at all.
std::string no_leap_message(const std::string& symbol, const DatedExpirations& future);

}  // namespace leap

#endif  // LEAP_DETAIL_EXPIRATION_LOOKUP_HPP
