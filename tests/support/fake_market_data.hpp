#ifndef LEAP_TESTS_FAKE_MARKET_DATA_HPP
#define LEAP_TESTS_FAKE_MARKET_DATA_HPP

#include <chrono>
#include <condition_variable>
#include <leap/market_data.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace leap::testing {

// A scripted failure of one request.
struct Failure {
  enum class Kind { not_found, feed, other } kind = Kind::feed;
  std::string message = "scripted failure";
};

// What the fake market data knows of one symbol, and which requests fail.
struct FakeSymbol {
  std::optional<double> last_price;
  std::vector<DailyBar> closes;
  std::vector<std::string> expirations;
  std::map<std::string, std::vector<ChainRow>> chains;  // by expiration text
  // What each options answer (expirations, calls) says of the market, unless the chain's
  // expiration has a state of its own.
  std::optional<std::string> market_state;
  std::map<std::string, std::optional<std::string>> chain_market_states;  // by expiration text

  std::optional<Failure> last_price_failure;
  std::optional<Failure> closes_failure;
  std::optional<Failure> expirations_failure;
  std::map<std::string, Failure> chain_failures;  // by expiration text
};

// An in-memory MarketDataClient. A symbol it does not know has no price and no bars.
// Thread-safe; with hold() every request waits until the test lets it through.
class FakeMarketData final : public MarketDataClient {
 public:
  void set_symbol(const std::string& symbol, FakeSymbol data);

  std::unique_ptr<TickerFeed> open_feed(std::string_view symbol) override;
  // Like an outside client, the fake knows nothing of deadlines: only its time limit is set.
  std::chrono::milliseconds call_time_limit() const override;
  void set_call_time_limit(std::chrono::milliseconds limit);

  int feeds_opened() const;
  int requests() const;
  // Every request in order, as "SYMBOL last_price", "SYMBOL closes 5d", "SYMBOL expirations",
  // "SYMBOL calls 2027-01-15".
  std::vector<std::string> request_log() const;
  std::vector<std::string> opened_symbols() const;
  // Waits until `count` requests have been asked for in all; false if `timeout` passed first.
  bool wait_for_requests(int count, std::chrono::milliseconds timeout) const;

  // Holding: requests block until released, one permit per request.
  void hold();
  void release(int count = 1);
  void release_all();   // also stops holding
  int waiting() const;  // requests blocked right now
  // Waits until exactly `count` requests are blocked; false if `timeout` passed first.
  bool wait_for_waiting(int count, std::chrono::milliseconds timeout) const;
  // The most requests ever blocked at once: a bound on requests in flight that holds for the
  // whole run, with no sleep to give a wrong one time to show.
  int most_waiting() const;

 private:
  friend class FakeFeed;
  FakeSymbol begin_request(const std::string& symbol, const std::string& entry);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, FakeSymbol> symbols_;
  std::vector<std::string> log_;
  std::vector<std::string> opened_;
  std::chrono::milliseconds call_time_limit_ = DEFAULT_CALL_TIME_LIMIT;
  bool holding_ = false;
  int permits_ = 0;
  int waiting_ = 0;
  int most_waiting_ = 0;
};

// Throws the exception that a scripted failure stands for.
[[noreturn]] void raise(const Failure& failure);

// The date `days` after today's local date, "YYYY-MM-DD", as listed expirations are.
std::string date_in(int days);

// A chain row with every field given.
ChainRow call_row(double strike, double bid, double ask, double implied_volatility);

}  // namespace leap::testing

#endif  // LEAP_TESTS_FAKE_MARKET_DATA_HPP
