#ifndef LEAP_DETAIL_QUOTES_HPP
#define LEAP_DETAIL_QUOTES_HPP

#include <chrono>
#include <cstdint>
#include <leap/market_data.hpp>
#include <leap/quote_quality.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace leap {

// No listed stock or option is priced above this many dollars a share, and no implied
// volatility is above this fraction (10,000 %). Values beyond them are service faults.
inline constexpr double HIGHEST_PLAUSIBLE_PRICE = 1e7;
inline constexpr double HIGHEST_PLAUSIBLE_VOLATILITY = 100.0;

// A market-data value as the core reads it: not-a-number counts as absent.
std::optional<double> present(const std::optional<double>& value);
// A price or strike as the core reads it: absent unless finite, above 0 and plausible.
std::optional<double> plausible_price(const std::optional<double>& value);
// A price that is absent or not plausible reads as 0.
double price_or_zero(const std::optional<double>& value);
// The row's strike, absent when it is not a plausible price.
std::optional<double> listed_strike(const ChainRow& row);

// The row's implied volatility in percent, one decimal (absent, negative, not finite or above
// HIGHEST_PLAUSIBLE_VOLATILITY reads as 0).
double implied_vol_percent(const ChainRow& row);

struct Premium {
  double premium = 0.0;  // usable premium per share, rounded to cents; 0 means unusable
  double bid = 0.0;      // as read, unrounded
  double ask = 0.0;
  // Only a positive premium can be priced; not-a-number is not usable either.
  bool usable() const { return premium > 0; }
};

// Midpoint of bid and ask when both are above 0, else the first non-zero of bid, ask and last.
Premium _premium(const ChainRow& row);

// No option series has more contracts open or traded than this; larger counts are service faults.
inline constexpr double LARGEST_PLAUSIBLE_COUNT = 1e9;
// A count of contracts as the core reads it: absent unless a whole number from 0 to
// LARGEST_PLAUSIBLE_COUNT.
std::optional<std::int64_t> listed_count(const std::optional<double>& value);
// The row's last trade in epoch seconds: absent unless a whole number of seconds from 1970 to the
// end of year 9999.
std::optional<std::int64_t> last_trade_time(const ChainRow& row);
// ask - bid as percent of the premium, unrounded; absent unless bid, ask and premium are above 0.
std::optional<double> spread_percent(const Premium& quote);

// The quality of a row's quote for a call `dte` days from `today` on a stock at `price`.
QuoteQuality quality_of(const ChainRow& row, double price, int dte,
                        std::chrono::year_month_day today);

struct TickerAndPrice {
  std::unique_ptr<TickerFeed> feed;
  double price = 0.0;  // per share, rounded to cents
};

// Opens the feed of the symbol, as the entry point normalised it, and reads the last price, or
// else the last daily close of "5d". Throws NotFoundError when there are no bars; other failures
// pass through.
TickerAndPrice _ticker_and_price(const std::string& symbol);

// What the feed last heard of the market's state; nothing without a feed, or when asking fails
// (a state is only ever shown beside an answer, never worth failing it).
std::optional<std::string> market_state_of(TickerFeed* feed);

// Up to `limit` distinct strikes, nearest to `requested` first, the lower of two equally near.
std::vector<double> _nearest_strikes(const std::vector<ChainRow>& calls, double requested,
                                     int limit = 5);

}  // namespace leap

#endif  // LEAP_DETAIL_QUOTES_HPP
