#ifndef LEAP_SRC_QUOTES_HPP
#define LEAP_SRC_QUOTES_HPP

#include <leap/market_data.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "leap/dates.hpp"

namespace leap {

// A market-data value as the core reads it: not-a-number counts as absent.
std::optional<double> present(const std::optional<double>& value);
// Absent, not-a-number and zero all read as 0.
double value_or_zero(const std::optional<double>& value);

// The row's implied volatility in percent, one decimal (absent reads as 0).
double implied_vol_percent(const ChainRow& row);

struct Premium {
  double premium = 0.0;  // usable premium per share, rounded to cents; 0 means unusable
  double bid = 0.0;      // as read, unrounded
  double ask = 0.0;
};

// Midpoint of bid and ask when both are above 0, else the first non-zero of bid, ask and last.
Premium _premium(const ChainRow& row);

// Days from `today` (default: today's local date) to the expiration; negative for past dates.
// Throws NotFoundError for a text that is not a strict "YYYY-MM-DD" date.
int _dte(std::string_view expiration, std::optional<Date> today = std::nullopt);

struct TickerAndPrice {
  std::unique_ptr<TickerFeed> feed;
  double price = 0.0;  // per share, rounded to cents
};

// Opens the feed of the normalised symbol and reads the last price, or else the last daily
// close of "5d". Throws NotFoundError when there are no bars; other failures pass through.
TickerAndPrice _ticker_and_price(std::string_view symbol);

// Up to `limit` distinct strikes, nearest to `requested` first, the lower of two equally near.
std::vector<double> _nearest_strikes(const std::vector<ChainRow>& calls, double requested,
                                     int limit = 5);

}  // namespace leap

#endif  // LEAP_SRC_QUOTES_HPP
