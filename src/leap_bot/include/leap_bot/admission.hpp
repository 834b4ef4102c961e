#ifndef LEAP_BOT_ADMISSION_HPP
#define LEAP_BOT_ADMISSION_HPP

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>

#include "leap_bot/clock.hpp"

namespace leap_bot {

// An interaction's token lasts 15 minutes. An answer not on its way by this age is not started
// or sent any more: its user is told instead, with room left for that edit to reach Discord.
inline constexpr std::chrono::minutes ANSWER_IN_TIME{13};
// Answers whose compute time makes the recent time per answer.
inline constexpr std::size_t RECENT_ANSWERS = 32;

// Whether a command can still be answered in time, from the recent time per answer and the
// commands ahead of it.
class Admission {
 public:
  explicit Admission(std::size_t workers) : workers_(workers) {}

  // The compute time of one answer.
  void answered(Clock::Duration took);
  // The mean of the last RECENT_ANSWERS; zero before the first.
  Clock::Duration recent_time() const;

  // Nothing when a command with `ahead` commands before it (queued or being answered) would be
  // answered within ANSWER_IN_TIME; else how long until it would be, at least a second.
  std::optional<std::chrono::seconds> wait_before_admitted(std::size_t ahead) const;

 private:
  const std::size_t workers_;
  mutable std::mutex mutex_;
  std::array<Clock::Duration, RECENT_ANSWERS> recent_{};
  std::size_t count_ = 0;  // answers seen, of which the last RECENT_ANSWERS are kept
};

}  // namespace leap_bot

#endif  // LEAP_BOT_ADMISSION_HPP
