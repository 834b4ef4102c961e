#ifndef LEAP_BOT_REFUSAL_TALLY_HPP
#define LEAP_BOT_REFUSAL_TALLY_HPP

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "leap_bot/clock.hpp"

namespace leap_bot {

// A burst refuses hundreds of commands: they are logged as one line a period, not one each.
inline constexpr std::chrono::minutes REFUSAL_LOG_PERIOD{1};

enum class Refusal {
  busy,          // could not be answered in time
  queue_full,    // no room in the queue
  rate_limited,  // the user's commands of the minute used up
  restarting,    // came while the bot was stopping
};

class RefusalTally {
 public:
  explicit RefusalTally(const Clock& clock) : clock_(clock), period_start_(clock.now()) {}

  void add(Refusal refusal);
  // Once a period has passed since the first refusal not yet reported, the line to log
  // ("12 commands refused in the last minute: 7 busy, 5 rate limited").
  std::optional<std::string> report();
  // What is counted and not reported yet, whatever the time (when the bot stops).
  std::optional<std::string> report_now();

 private:
  std::optional<std::string> take(Clock::TimePoint now);

  const Clock& clock_;
  std::mutex mutex_;
  Clock::TimePoint period_start_;
  std::array<std::size_t, 4> counts_{};
};

}  // namespace leap_bot

#endif  // LEAP_BOT_REFUSAL_TALLY_HPP
