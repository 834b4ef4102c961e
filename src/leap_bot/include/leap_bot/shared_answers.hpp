#ifndef LEAP_BOT_SHARED_ANSWERS_HPP
#define LEAP_BOT_SHARED_ANSWERS_HPP

#include <chrono>
#include <functional>
#include <future>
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

// Identical work shared: while a key is being answered, every other asker of it gets the same
// future (single-flight); a finished answer is reused until it is ANSWER_REUSE old. Entries
// older than that are dropped as new keys come, so memory follows the keys of the last minute.
template <typename Value>
class SharedAnswers {
 public:
  using Future = std::shared_future<std::shared_ptr<const Value>>;

  explicit SharedAnswers(const Clock& clock) : clock_(clock) {}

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

  // Entries kept: answers of the last minute and work in flight.
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  using Promise = std::promise<std::shared_ptr<const Value>>;
  struct Entry {
    Future future;
    std::optional<Clock::TimePoint> finished;  // absent while in flight
  };

  // The future to wait on, and the promise if this caller must compute it.
  std::pair<Future, std::shared_ptr<Promise>> join(const std::string& key) {
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    drop_old(now);
    if (auto found = entries_.find(key); found != entries_.end()) {
      const auto& entry = found->second;
      if (!entry.finished || now - *entry.finished < ANSWER_REUSE) return {entry.future, nullptr};
      entries_.erase(found);
    }
    auto promise = std::make_shared<Promise>();
    Future future = promise->get_future().share();
    entries_[key] = Entry{future, std::nullopt};
    return {future, std::move(promise)};
  }

  void run(const std::string& key, Promise& promise, const std::function<Value()>& compute) {
    try {
      auto value = std::make_shared<const Value>(compute());
      {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(key); found != entries_.end()) {
          found->second.finished = clock_.now();
        }
      }
      promise.set_value(std::move(value));
    } catch (...) {
      abandon(key);
      promise.set_exception(std::current_exception());
    }
  }

  void abandon(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
  }

  // At most once a second, so that a busy minute does not walk the map on every request.
  void drop_old(Clock::TimePoint now) {
    if (now - last_sweep_ < std::chrono::seconds(1)) return;
    last_sweep_ = now;
    for (auto it = entries_.begin(); it != entries_.end();) {
      const auto& finished = it->second.finished;
      it = finished && now - *finished >= ANSWER_REUSE ? entries_.erase(it) : std::next(it);
    }
  }

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  Clock::TimePoint last_sweep_{};
};

}  // namespace leap_bot

#endif  // LEAP_BOT_SHARED_ANSWERS_HPP
