#ifndef LEAP_BOT_SHARED_STATE_HPP
#define LEAP_BOT_SHARED_STATE_HPP

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "leap_bot/clock.hpp"
#include "leap_bot/interaction_registry.hpp"
#include "leap_bot/message.hpp"
#include "leap_bot/rate_limit.hpp"
#include "leap_bot/shared_answers.hpp"

namespace leap_bot {

// The store of the shared state could not answer in time (down, slow, refusing): the caller
// goes on with this instance's own memory.
struct Unavailable {};
template <typename T>
using OrUnavailable = std::variant<T, Unavailable>;

template <typename T>
bool is_unavailable(const OrUnavailable<T>& result) {
  return std::holds_alternative<Unavailable>(result);
}

// The per-user limit, one window for every instance.
class SharedLimit {
 public:
  virtual ~SharedLimit() = default;
  // As UserRateLimit::admit: nothing when the user may start a command (it is counted), else
  // the whole seconds until one may (the command is not counted).
  virtual OrUnavailable<std::optional<std::chrono::seconds>> admit(const std::string& user_id) = 0;
};

// A single-flight lock, held by whoever knows its random owner value.
struct FlightLock {
  std::string key;
  std::string owner;
};

// What a wait for another instance's answer sees at one look.
struct FlightLook {
  std::optional<Answer> answer;  // stored and still fresh
  bool locked = false;           // someone is still computing it
};

// Identical work shared between instances. The lock only saves work: when its holder is gone
// it expires, and a lost lock costs a second computation, never a wrong answer.
class SharedFlight {
 public:
  virtual ~SharedFlight() = default;
  // The lock when no one held it; nothing when another holds it.
  virtual OrUnavailable<std::optional<FlightLock>> try_lock(const std::string& key) = 0;
  // False when the lock had expired or is held by another owner now (left as it is).
  virtual OrUnavailable<bool> release(const FlightLock& lock) = 0;
  // Keeps a finished answer for the reuse time.
  virtual OrUnavailable<std::monostate> store(const std::string& key, const Answer& answer) = 0;
  virtual OrUnavailable<FlightLook> look(const std::string& key) = 0;
};

// Looks at `key` every `interval` until its answer is stored, its lock is gone (the holder
// vanished or failed: compute it yourself) or `longest` has passed. Polling rather than
// pub/sub: a subscriber needs a connection of its own blocked in a read, and a wait of a
// second or two costs a few short reads through the shared connections.
OrUnavailable<std::optional<Answer>> wait_for_answer(SharedFlight& flight, const std::string& key,
                                                     Clock& clock, Clock::Duration longest,
                                                     Clock::Duration interval);

// An interaction's id seen by any instance.
struct InteractionClaim {
  bool first = false;  // this caller answers it
  // Otherwise the first caller's HTTP response; empty while it is still being made.
  std::string response;
};

// Each interaction answered once across instances, as long as one instance remembers it.
inline constexpr std::chrono::seconds INTERACTION_LIFE = INTERACTION_MEMORY;

class SharedInteractions {
 public:
  virtual ~SharedInteractions() = default;
  virtual OrUnavailable<InteractionClaim> claim(const std::string& interaction_id) = 0;
  // Keeps the first caller's response for the later deliveries (the claim's life unchanged).
  virtual OrUnavailable<std::monostate> keep_response(const std::string& interaction_id,
                                                      const std::string& response) = 0;
};

// How long a lock and a stored answer last.
struct FlightTimes {
  std::chrono::milliseconds lock{20'000};
  std::chrono::milliseconds reuse{ANSWER_REUSE};
};

// The in-memory twins: one instance's state with the same contracts, never unavailable.
class MemoryLimit final : public SharedLimit {
 public:
  explicit MemoryLimit(const Clock& clock) : limit_(clock) {}
  OrUnavailable<std::optional<std::chrono::seconds>> admit(const std::string& user_id) override {
    return limit_.admit(user_id);
  }

 private:
  UserRateLimit limit_;
};

class MemoryFlight final : public SharedFlight {
 public:
  explicit MemoryFlight(const Clock& clock, FlightTimes times = {});
  OrUnavailable<std::optional<FlightLock>> try_lock(const std::string& key) override;
  OrUnavailable<bool> release(const FlightLock& lock) override;
  OrUnavailable<std::monostate> store(const std::string& key, const Answer& answer) override;
  OrUnavailable<FlightLook> look(const std::string& key) override;

 private:
  struct Held {
    std::string owner;
    Clock::TimePoint until;
  };
  struct Kept {
    Answer answer;
    Clock::TimePoint until;
  };
  void forget_expired(Clock::TimePoint now);

  const Clock& clock_;
  const FlightTimes times_;
  std::mutex mutex_;
  std::map<std::string, Held> locks_;
  std::map<std::string, Kept> answers_;
  Clock::TimePoint last_sweep_{};
};

class MemoryInteractions final : public SharedInteractions {
 public:
  explicit MemoryInteractions(const Clock& clock) : clock_(clock) {}
  OrUnavailable<InteractionClaim> claim(const std::string& interaction_id) override;
  OrUnavailable<std::monostate> keep_response(const std::string& interaction_id,
                                              const std::string& response) override;

 private:
  struct Seen {
    std::string response;
    Clock::TimePoint until;
  };
  const Clock& clock_;
  std::mutex mutex_;
  std::map<std::string, Seen> seen_;
  Clock::TimePoint last_sweep_{};
};

// A random owner value for a lock: 16 bytes from libsodium, as hex.
std::string random_owner();

}  // namespace leap_bot

#endif  // LEAP_BOT_SHARED_STATE_HPP
