#ifndef LEAP_BOT_SHARED_ANSWERS_HPP
#define LEAP_BOT_SHARED_ANSWERS_HPP

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "leap_bot/clock.hpp"

namespace leap_bot {

// How long a finished answer is handed out again.
inline constexpr std::chrono::seconds ANSWER_REUSE{60};
// How long an answer made while the market data was failing is handed out again: long enough
// that a burst of askers shares one attempt on a struggling service, short enough that a user who
// retries once it is back is not told it is down.
inline constexpr std::chrono::seconds OUTAGE_REUSE{5};
// What a kept entry costs besides its value: the map node, the key's copy, the shared state.
inline constexpr std::size_t ENTRY_OVERHEAD_BYTES = 256;

// How a cache weighs and ages its values.
template <typename Value>
struct Keeping {
  // Finished answers kept at most, by bytes_of; work in flight is not counted.
  std::size_t byte_budget = std::numeric_limits<std::size_t>::max();
  std::function<std::size_t(const Value&)> bytes_of = [](const Value&) { return sizeof(Value); };
  std::function<Clock::Duration(const Value&)> reuse_of = [](const Value&) {
    return Clock::Duration(ANSWER_REUSE);
  };
};

// Identical work shared: while a key is being answered, every other asker of it gets the same
// future (single-flight); a finished answer is reused until it is as old as its reuse_of says.
// Expired entries are dropped as new keys come, and past the byte budget the oldest finished
// answers go first, so memory follows both the keys of the last minute and the budget. Work in
// flight is never dropped: its askers are waiting on it.
template <typename Value>
class SharedAnswers {
 public:
  using Future = std::shared_future<std::shared_ptr<const Value>>;

  explicit SharedAnswers(const Clock& clock, Keeping<Value> keeping = {})
      : clock_(clock), keeping_(std::move(keeping)) {}

  // The answer of `key`, from `compute` run on this thread if no one else is answering it and no
  // fresh answer is kept. An exception from `compute` reaches every asker and is not kept.
  std::shared_ptr<const Value> get(const std::string& key, const std::function<Value()>& compute) {
    auto [future, promise] = join(key);
    if (promise) run(key, *promise, compute);
    return future.get();
  }

  // The same, but `compute` runs through `start` (another thread); returns the future at once.
  Future start(const std::string& key, const std::function<Value()>& compute,
               const std::function<bool(std::function<void()>)>& start) {
    auto [future, joined] = join(key);
    if (joined) {
      // Clang before 16 cannot capture a structured binding.
      const auto promise = joined;
      const bool started = start([this, key, promise, compute] { run(key, *promise, compute); });
      if (!started) {
        abandon(key);
        promise->set_exception(std::make_exception_ptr(std::runtime_error("no worker free")));
      }
    }
    return future;
  }

  // The fresh answer or the work in flight of `key`, without starting any.
  std::optional<Future> find(const std::string& key) {
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || !fresh(found->second, now)) return std::nullopt;
    return found->second.future;
  }

  // Entries kept: fresh answers and work in flight.
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  // Bytes of the finished answers kept, as the budget counts them.
  std::size_t bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  using Promise = std::promise<std::shared_ptr<const Value>>;
  using Order = std::list<std::string>;  // keys of finished answers, oldest first
  struct Entry {
    Future future;
    std::optional<Clock::TimePoint> finished;  // absent while in flight
    Clock::Duration reuse{};
    std::size_t bytes = 0;
    typename Order::iterator in_order{};
  };
  using Entries = std::map<std::string, Entry>;

  static bool fresh(const Entry& entry, Clock::TimePoint now) {
    return !entry.finished || now - *entry.finished < entry.reuse;
  }

  // The future to wait on, and the promise if this caller must compute it.
  std::pair<Future, std::shared_ptr<Promise>> join(const std::string& key) {
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    drop_old(now);
    if (auto found = entries_.find(key); found != entries_.end()) {
      if (fresh(found->second, now)) return {found->second.future, nullptr};
      erase(found);
    }
    auto promise = std::make_shared<Promise>();
    Future future = promise->get_future().share();
    entries_[key] = Entry{future, std::nullopt, {}, 0, order_.end()};
    return {future, std::move(promise)};
  }

  void run(const std::string& key, Promise& promise, const std::function<Value()>& compute) {
    try {
      auto value = std::make_shared<const Value>(compute());
      keep(key, *value);
      promise.set_value(std::move(value));
    } catch (...) {
      abandon(key);
      promise.set_exception(std::current_exception());
    }
  }

  void keep(const std::string& key, const Value& value) {
    const auto reuse = keeping_.reuse_of(value);
    const auto bytes = keeping_.bytes_of(value) + key.size() + ENTRY_OVERHEAD_BYTES;
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    auto& entry = found->second;
    entry.finished = clock_.now();
    entry.reuse = reuse;
    entry.bytes = bytes;
    entry.in_order = order_.insert(order_.end(), key);
    bytes_ += bytes;
    // Its askers hold the answer through the future; dropping it here only stops its reuse.
    while (bytes_ > keeping_.byte_budget && !order_.empty()) erase(entries_.find(order_.front()));
  }

  void abandon(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) erase(found);
  }

  void erase(typename Entries::iterator entry) {
    if (entry->second.finished) {
      bytes_ -= entry->second.bytes;
      order_.erase(entry->second.in_order);
    }
    entries_.erase(entry);
  }

  // At most once a second, so that a busy minute does not walk the map on every request.
  void drop_old(Clock::TimePoint now) {
    if (now - last_sweep_ < std::chrono::seconds(1)) return;
    last_sweep_ = now;
    for (auto it = entries_.begin(); it != entries_.end();) {
      const auto next = std::next(it);
      if (!fresh(it->second, now)) erase(it);
      it = next;
    }
  }

  const Clock& clock_;
  const Keeping<Value> keeping_;
  mutable std::mutex mutex_;
  Entries entries_;
  Order order_;
  std::size_t bytes_ = 0;
  Clock::TimePoint last_sweep_{};
};

}  // namespace leap_bot

#endif  // LEAP_BOT_SHARED_ANSWERS_HPP
