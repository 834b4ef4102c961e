#ifndef LEAP_BOT_INTERACTION_REGISTRY_HPP
#define LEAP_BOT_INTERACTION_REGISTRY_HPP

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "leap_bot/clock.hpp"

namespace leap_bot {

// Discord may deliver an interaction again (or someone may replay a signed one); its token lives
// 15 minutes, so an id is remembered that long.
inline constexpr std::chrono::minutes INTERACTION_MEMORY{15};
// How long a repeat waits for the first delivery's response while that one is being answered.
inline constexpr std::chrono::seconds FIRST_RESPONSE_WAIT{2};

// The interactions already answered, so that each is answered once: the first caller of an id
// claims it, answers, and records the response; a later one gets that response and does nothing.
// In memory for one instance; several instances share one through another implementation.
class InteractionRegistry {
 public:
  virtual ~InteractionRegistry() = default;
  // Nothing when `id` is new: the caller answers it, then calls remember(). Otherwise the
  // response first given to it; empty when the first caller is still answering after
  // FIRST_RESPONSE_WAIT (it will post the answer itself).
  virtual std::optional<std::string> claim(const std::string& id) = 0;
  virtual void remember(const std::string& id, const std::string& response) = 0;
};

class InMemoryInteractionRegistry final : public InteractionRegistry {
 public:
  explicit InMemoryInteractionRegistry(const Clock& clock) : clock_(clock) {}

  std::optional<std::string> claim(const std::string& id) override;
  void remember(const std::string& id, const std::string& response) override;

  // Ids remembered (claimed in the last INTERACTION_MEMORY).
  std::size_t size() const;

 private:
  struct Entry {
    Clock::TimePoint claimed;
    std::optional<std::string> response;  // absent while the first caller answers
  };
  void forget_old(Clock::TimePoint now);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::map<std::string, Entry> entries_;
  std::deque<std::pair<Clock::TimePoint, std::string>> by_age_;  // oldest first
};

}  // namespace leap_bot

#endif  // LEAP_BOT_INTERACTION_REGISTRY_HPP
