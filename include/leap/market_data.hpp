#ifndef LEAP_MARKET_DATA_HPP
#define LEAP_MARKET_DATA_HPP

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace leap {

// One row of the call side of an option chain. Prices are per share; implied_volatility is a
// fraction (0.35 means 35 %). An absent value, and a NaN, is read by the core as 0; so is a
// value no listed option can have (a price or strike that is not finite, not above 0 or above
// 1e7 dollars, a volatility above 100). A row without a usable strike is left out.
struct ChainRow {
  std::optional<double> strike;
  std::optional<double> bid;
  std::optional<double> ask;
  std::optional<double> last_price;
  std::optional<double> implied_volatility;
  // Contracts open at the last close and traded today; the core reads them as absent unless a
  // whole number from 0 to a billion.
  std::optional<double> open_interest;
  std::optional<double> volume;
  // When the contract last traded, in epoch seconds; outside the session it can be weeks back.
  std::optional<double> last_trade_date;
};

// One trading day of the stock; only its closing price per share is read.
struct DailyBar {
  std::optional<double> close;
};

// The symbol, or a value that was asked for, is not there.
class NotFoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Any other failure of the market data: no network, a service error, an unreadable answer.
class FeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The market data of one symbol. Every request may throw NotFoundError or FeedError.
// A feed is used by one thread at a time.
class TickerFeed {
 public:
  virtual ~TickerFeed() = default;
  // The last traded price per share, or nothing when the service has none.
  virtual std::optional<double> fetch_last_price() = 0;
  // The daily bars of a period such as "5d", oldest first; possibly none.
  virtual std::vector<DailyBar> fetch_daily_closes(std::string_view period) = 0;
  // The listed option expirations as "YYYY-MM-DD", in the service's order; possibly none.
  virtual std::vector<std::string> fetch_expirations() = 0;
  // The call side of one expiration's chain, in the service's order; possibly none.
  virtual std::vector<ChainRow> fetch_calls(std::string_view expiration) = 0;

  // A feed of the same symbol for another thread, which asks for a chain exactly as this one
  // would after its fetch_expirations (by the time the service listed), and ends its requests
  // by the same deadline. Made before the threads start; nothing when the feed cannot make one,
  // and the caller opens a feed of its own.
  virtual std::unique_ptr<TickerFeed> open_sibling() { return nullptr; }

  // The market's state ("REGULAR", "PRE", "POST", "PREPRE", "POSTPOST", "CLOSED", or another
  // word of the service) in the most recent options answer this feed read; nothing when the
  // feed read none or the answer said nothing.
  virtual std::optional<std::string> market_state() { return std::nullopt; }
};

// How long one call of an entry point may take in all, unless the client says otherwise.
inline constexpr std::chrono::milliseconds DEFAULT_CALL_TIME_LIMIT{30'000};

// Opens feeds. Must allow feeds to be opened and used on several threads at once.
class MarketDataClient {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  virtual ~MarketDataClient() = default;
  virtual std::unique_ptr<TickerFeed> open_feed(std::string_view symbol) = 0;

  // A feed whose requests end by `deadline`, the end of the entry-point call that opens it.
  // The default ignores the deadline; the core still asks nothing more once it has passed.
  virtual std::unique_ptr<TickerFeed> open_feed_until(std::string_view symbol, Deadline deadline) {
    (void)deadline;
    return open_feed(symbol);
  }

  // How long one call of an entry point may take, every request and wait included. Past it
  // the call answers that the data is unavailable.
  virtual std::chrono::milliseconds call_time_limit() const { return DEFAULT_CALL_TIME_LIMIT; }
};

// Replaces the process-wide client used by every entry point. Thread-safe. A null pointer
// restores the default client. Clients once installed are kept alive until the process ends,
// since a worker thread may still be using one.
void set_market_data_client(std::shared_ptr<MarketDataClient> client);

// The process-wide client; the default one is made on first use.
std::shared_ptr<MarketDataClient> market_data_client();

}  // namespace leap

#endif  // LEAP_MARKET_DATA_HPP
