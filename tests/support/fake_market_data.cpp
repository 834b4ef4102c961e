#include "fake_market_data.hpp"

#include <algorithm>
#include <stdexcept>

#include "leap_common/dates.hpp"

namespace leap::testing {

void raise(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::not_found:
      throw NotFoundError(failure.message);
    case Failure::Kind::feed:
      throw FeedError(failure.message);
    case Failure::Kind::other:
      // Leaves the switch for the throw below, which also catches a value outside the enum, so the
      // function never returns.
      break;
  }
  throw std::runtime_error(failure.message);
}

class FakeFeed final : public TickerFeed {
 public:
  FakeFeed(FakeMarketData& owner, std::string symbol) : owner_(owner), symbol_(std::move(symbol)) {}

  std::optional<double> fetch_last_price() override {
    const auto data = owner_.begin_request(symbol_, "last_price");
    if (data.last_price_failure) raise(*data.last_price_failure);
    return data.last_price;
  }

  std::vector<DailyBar> fetch_daily_closes(std::string_view period) override {
    const auto data = owner_.begin_request(symbol_, "closes " + std::string(period));
    if (data.closes_failure) raise(*data.closes_failure);
    return data.closes;
  }

  std::vector<std::string> fetch_expirations() override {
    const auto data = owner_.begin_request(symbol_, "expirations");
    if (data.expirations_failure) raise(*data.expirations_failure);
    market_state_ = data.market_state;
    return data.expirations;
  }

  std::vector<ChainRow> fetch_calls(std::string_view expiration) override {
    const std::string key(expiration);
    const auto data = owner_.begin_request(symbol_, "calls " + key);
    if (auto failure = data.chain_failures.find(key); failure != data.chain_failures.end()) {
      raise(failure->second);
    }
    const auto own_state = data.chain_market_states.find(key);
    market_state_ =
        own_state == data.chain_market_states.end() ? data.market_state : own_state->second;
    auto chain = data.chains.find(key);
    return chain == data.chains.end() ? std::vector<ChainRow>{} : chain->second;
  }

  std::optional<std::string> market_state() override { return market_state_; }

 private:
  FakeMarketData& owner_;
  std::string symbol_;
  std::optional<std::string> market_state_;
};

std::chrono::milliseconds FakeMarketData::call_time_limit() const {
  std::lock_guard lock(mutex_);
  return call_time_limit_;
}

void FakeMarketData::set_call_time_limit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  call_time_limit_ = limit;
}

void FakeMarketData::set_symbol(const std::string& symbol, FakeSymbol data) {
  std::lock_guard lock(mutex_);
  symbols_[symbol] = std::move(data);
}

std::unique_ptr<TickerFeed> FakeMarketData::open_feed(std::string_view symbol) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(symbol);
  return std::make_unique<FakeFeed>(*this, std::string(symbol));
}

FakeSymbol FakeMarketData::begin_request(const std::string& symbol, const std::string& entry) {
  std::unique_lock lock(mutex_);
  log_.push_back(symbol + " " + entry);
  if (holding_) most_waiting_ = std::max(most_waiting_, ++waiting_);
  changed_.notify_all();
  if (holding_) {
    changed_.wait(lock, [this] { return !holding_ || permits_ > 0; });
    if (holding_) --permits_;
    --waiting_;
    changed_.notify_all();
  }
  auto found = symbols_.find(symbol);
  return found == symbols_.end() ? FakeSymbol{} : found->second;
}

int FakeMarketData::feeds_opened() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(opened_.size());
}

int FakeMarketData::requests() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(log_.size());
}

std::vector<std::string> FakeMarketData::request_log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<std::string> FakeMarketData::opened_symbols() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

bool FakeMarketData::wait_for_requests(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(log_.size()) >= count; });
}

void FakeMarketData::hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeMarketData::release(int count) {
  std::lock_guard lock(mutex_);
  // Permits add up and are kept: release(2) before any request lets the next two held ones
  // straight through.
  permits_ += count;
  changed_.notify_all();
}

void FakeMarketData::release_all() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  // Left-over permits are dropped, so a later hold() blocks from its first request.
  permits_ = 0;
  changed_.notify_all();
}

int FakeMarketData::waiting() const {
  std::lock_guard lock(mutex_);
  // A released request is counted until its thread wakes and takes the mutex again, so the number
  // may lag just after release().
  return waiting_;
}

bool FakeMarketData::wait_for_waiting(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return waiting_ == count; });
}

int FakeMarketData::most_waiting() const {
  std::lock_guard lock(mutex_);
  return most_waiting_;
}

std::string date_in(int days) {
  return format_iso_date(add_days(today_local(), days));
}

ChainRow call_row(double strike, double bid, double ask, double implied_volatility) {
  ChainRow row;
  row.strike = strike;
  row.bid = bid;
  row.ask = ask;
  row.implied_volatility = implied_volatility;
  return row;
}

}  // namespace leap::testing
