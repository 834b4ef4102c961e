#ifndef LEAP_BOT_RATE_LIMIT_HPP
#define LEAP_BOT_RATE_LIMIT_HPP

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "leap_bot/clock.hpp"

namespace leap_bot {

// Commands one user may start within RATE_WINDOW.
inline constexpr int COMMANDS_PER_WINDOW = 5;
inline constexpr std::chrono::seconds RATE_WINDOW{60};

// A sliding window per user. Users idle for a whole window are forgotten, so memory follows the
// users of the last minute.
class UserRateLimit {
 public:
  explicit UserRateLimit(const Clock& clock) : clock_(clock) {}

  // Counts the command and returns nothing when the user may start it; otherwise how long until
  // the oldest command of the window leaves it (the command is not counted).
  std::optional<std::chrono::seconds> admit(const std::string& user_id);

  std::size_t users() const;

 private:
  struct Window {
    std::array<Clock::TimePoint, COMMANDS_PER_WINDOW> starts{};  // oldest first
    int count = 0;
  };
  void forget_idle(Clock::TimePoint now);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  Clock::TimePoint last_sweep_{};
};

}  // namespace leap_bot

#endif  // LEAP_BOT_RATE_LIMIT_HPP
