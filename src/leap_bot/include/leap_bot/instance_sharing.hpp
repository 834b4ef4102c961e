#ifndef LEAP_BOT_INSTANCE_SHARING_HPP
#define LEAP_BOT_INSTANCE_SHARING_HPP

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "leap_bot/clock.hpp"
#include "leap_bot/message.hpp"
#include "leap_bot/shared_state.hpp"

namespace leap_bot {

// What several instances of the bot share (in Redis): each user's limit, the answers of
// identical commands and the interactions seen. Every part falls back to this instance's own
// memory whenever the store says it is unavailable.
struct InstanceSharing {
  std::shared_ptr<SharedLimit> limit;
  std::shared_ptr<SharedFlight> flight;
  std::shared_ptr<SharedInteractions> interactions;
  // Whether the store answers now (for /healthz).
  std::function<bool()> reachable;
};

// How often a waiter looks for another instance's answer: an answer from a fast market takes a
// few tens of milliseconds, and each look is one short read.
inline constexpr std::chrono::milliseconds FLIGHT_LOOK_INTERVAL{10};

// The answer of `key` shared across instances: a stored one if fresh; else this instance takes
// the lock, computes and stores it (unless `keep` says not to) for the others; else it waits,
// until `deadline` at most, for the holder's answer, and computes it itself when the holder is
// gone or the store fails. An exception from `compute` reaches the caller, nothing stored.
Answer answer_across_instances(SharedFlight& flight, Clock& clock, const std::string& key,
                               const std::function<Answer()>& compute, Clock::TimePoint deadline,
                               const std::function<bool(const Answer&)>& keep);

}  // namespace leap_bot

#endif  // LEAP_BOT_INSTANCE_SHARING_HPP
