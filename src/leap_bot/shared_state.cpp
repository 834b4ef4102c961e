/*
 * Keeps flight locks, finished answers and interaction claims in the memory of one process, and
 * holds the waiting loop that works on any SharedFlight. Each map entry carries the time it ends,
 * and lookups compare that time with the clock, so an expired entry counts as absent even before a
 * sweep removes it. Each class guards its maps with one mutex, which makes every check and the
 * change that follows it a single step.
 */
#include "leap_bot/shared_state.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace leap_bot {

// Gives 32 hex characters from 16 random bytes. Calling sodium_init again is fine: it returns 1
// once the library is ready, and only a negative value is a failure.
std::string random_owner() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // One more than the digits, for the terminating zero sodium_bin2hex writes.
  std::array<char, 2 * 16 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data());
}

// An empty optional means the wait ended without an answer: the lock is gone, the time is up or
// the sleep was cut short. Unavailable means the look itself failed.
OrUnavailable<std::optional<Answer>> wait_for_answer(SharedFlight& flight, const std::string& key,
                                                     Clock& clock, Clock::Duration longest,
                                                     Clock::Duration interval) {
  const auto until = clock.now() + longest;
  while (true) {
    auto looked = flight.look(key);
    if (is_unavailable(looked)) return Unavailable{};
    auto& look = std::get<FlightLook>(looked);
    // The answer comes before the lock, since a holder may have stored it and not yet released.
    if (look.answer) return std::move(look.answer);
    if (!look.locked) return std::optional<Answer>();
    // No sleep starts that would end past the limit: with 10 s and an interval of 3 s it looks at
    // 0, 3, 6 and 9 s, then returns.
    if (clock.now() + interval > until || !clock.sleep_for(interval)) {
      return std::optional<Answer>();
    }
  }
}

MemoryFlight::MemoryFlight(const Clock& clock, FlightTimes times) : clock_(clock), times_(times) {}

// At most once a second, so that a busy minute does not walk the maps on every call; the
// lookups check expiry themselves.
void MemoryFlight::forget_expired(Clock::TimePoint now) {
  if (now - last_sweep_ < std::chrono::seconds(1)) return;
  last_sweep_ = now;
  std::erase_if(locks_, [now](const auto& entry) { return entry.second.until <= now; });
  std::erase_if(answers_, [now](const auto& entry) { return entry.second.until <= now; });
}

OrUnavailable<std::optional<FlightLock>> MemoryFlight::try_lock(const std::string& key) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  forget_expired(now);
  if (const auto found = locks_.find(key); found != locks_.end() && found->second.until > now) {
    return std::optional<FlightLock>();
  }
  FlightLock taken{key, random_owner()};
  // Also overwrites a lock that has expired but was not swept yet.
  locks_[key] = Held{taken.owner, now + times_.lock};
  return std::optional<FlightLock>(std::move(taken));
}

// The owner must match: a holder whose lock ran out may find the key locked by someone else, and
// must not free that lock. It gets false instead.
OrUnavailable<bool> MemoryFlight::release(const FlightLock& taken) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  forget_expired(now);
  const auto found = locks_.find(taken.key);
  if (found == locks_.end() || found->second.owner != taken.owner || found->second.until <= now) {
    return false;
  }
  locks_.erase(found);
  return true;
}

OrUnavailable<std::monostate> MemoryFlight::store(const std::string& key, const Answer& answer) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  forget_expired(now);
  // Storing again replaces the answer and restarts its lifetime.
  answers_[key] = Kept{answer, now + times_.reuse};
  return std::monostate{};
}

OrUnavailable<FlightLook> MemoryFlight::look(const std::string& key) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  forget_expired(now);
  FlightLook look;
  if (const auto found = answers_.find(key); found != answers_.end() && found->second.until > now) {
    look.answer = found->second.answer;
  }
  const auto held = locks_.find(key);
  look.locked = held != locks_.end() && held->second.until > now;
  return look;
}

OrUnavailable<InteractionClaim> MemoryInteractions::claim(const std::string& interaction_id) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  // At most once a second, so that a busy minute does not walk the map on every request.
  if (now - last_sweep_ >= std::chrono::seconds(1)) {
    last_sweep_ = now;
    std::erase_if(seen_, [now](const auto& entry) { return entry.second.until <= now; });
  }
  const auto found = seen_.find(interaction_id);
  if (found != seen_.end() && found->second.until > now) {
    return InteractionClaim{false, found->second.response};
  }
  // The response stays empty until keep_response fills it in, and repeats see that empty text
  // meanwhile.
  seen_[interaction_id] = Seen{"", now + INTERACTION_LIFE};
  return InteractionClaim{true, ""};
}

OrUnavailable<std::monostate> MemoryInteractions::keep_response(const std::string& interaction_id,
                                                                const std::string& response) {
  std::lock_guard lock(mutex_);
  // The end time is left alone, so keeping a response does not prolong the claim. An unknown id is
  // ignored.
  if (const auto found = seen_.find(interaction_id); found != seen_.end()) {
    found->second.response = response;
  }
  return std::monostate{};
}

}  // namespace leap_bot
