/*
 * Limits how many commands a user may start within a sliding window, keeping the recent start
 * times per user under one mutex.
 */
#include "leap_bot/rate_limit.hpp"

#include <algorithm>

namespace leap_bot {

std::optional<std::chrono::seconds> UserRateLimit::admit(const std::string& user_id) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  // Must come before the lookup below: a sweep afterwards could erase the entry that window refers
  // to, as a new one still has a count of 0.
  forget_idle(now);
  auto& window = windows_[user_id];
  // Starts that left the window.
  int expired = 0;
  while (expired < window.count && now - window.starts[expired] >= RATE_WINDOW) ++expired;
  std::move(window.starts.begin() + expired, window.starts.begin() + window.count,
            window.starts.begin());
  window.count -= expired;

  if (window.count == COMMANDS_PER_WINDOW) {
    // Starts are kept oldest first, so the front one frees the next place. A refused command is
    // not recorded and does not lengthen the wait.
    const auto free_at = window.starts.front() + RATE_WINDOW;
    // Rounded up: "in 0 seconds" would invite a refused retry.
    return std::chrono::ceil<std::chrono::seconds>(free_at - now);
  }
  window.starts[window.count++] = now;
  return std::nullopt;
}

std::size_t UserRateLimit::users() const {
  std::lock_guard lock(mutex_);
  return windows_.size();
}

// Needs mutex_ held by the caller. The newest start alone decides, as older ones expire before it.
void UserRateLimit::forget_idle(Clock::TimePoint now) {
  if (now - last_sweep_ < std::chrono::seconds(10)) return;
  last_sweep_ = now;
  std::erase_if(windows_, [now](const auto& entry) {
    const auto& window = entry.second;
    return window.count == 0 || now - window.starts[window.count - 1] >= RATE_WINDOW;
  });
}

}  // namespace leap_bot
