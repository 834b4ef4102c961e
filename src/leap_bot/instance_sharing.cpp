#include "leap_bot/instance_sharing.hpp"

#include <algorithm>

namespace leap_bot {
namespace {

// Computes under the lock and leaves the answer for the others; the lock goes however it ends.
Answer compute_holding(SharedFlight& flight, const FlightLock& lock, const std::string& key,
                       const std::function<Answer()>& compute,
                       const std::function<bool(const Answer&)>& keep) {
  struct Release {
    SharedFlight& flight;
    const FlightLock& lock;
    ~Release() { (void)flight.release(lock); }
  } release{flight, lock};
  Answer answer = compute();
  if (keep(answer)) (void)flight.store(key, answer);
  return answer;
}

}  // namespace

Answer answer_across_instances(SharedFlight& flight, Clock& clock, const std::string& key,
                               const std::function<Answer()>& compute, Clock::TimePoint deadline,
                               const std::function<bool(const Answer&)>& keep) {
  // Twice: a holder that vanished leaves its lock to expire, and then this instance may take it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto looked = flight.look(key);
    if (is_unavailable(looked)) return compute();
    auto& look = std::get<FlightLook>(looked);
    if (look.answer) return std::move(*look.answer);
    if (!look.locked) {
      auto locked = flight.try_lock(key);
      if (is_unavailable(locked)) return compute();
      if (auto& lock = std::get<std::optional<FlightLock>>(locked)) {
        return compute_holding(flight, *lock, key, compute, keep);
      }
    }
    const auto left = deadline - clock.now();
    if (left <= Clock::Duration::zero()) break;
    auto waited = wait_for_answer(flight, key, clock, left, FLIGHT_LOOK_INTERVAL);
    if (is_unavailable(waited)) return compute();
    if (auto& answer = std::get<std::optional<Answer>>(waited)) return std::move(*answer);
    if (clock.now() >= deadline) break;
  }
  return compute();
}

}  // namespace leap_bot
