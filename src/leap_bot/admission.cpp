#include "leap_bot/admission.hpp"

#include <algorithm>

namespace leap_bot {

void Admission::answered(Clock::Duration took) {
  std::lock_guard lock(mutex_);
  recent_[count_ % RECENT_ANSWERS] = took;
  ++count_;
}

Clock::Duration Admission::recent_time() const {
  std::lock_guard lock(mutex_);
  const std::size_t kept = std::min(count_, RECENT_ANSWERS);
  if (kept == 0) return {};
  Clock::Duration total{};
  for (std::size_t i = 0; i < kept; ++i) total += recent_[i];
  return total / static_cast<long long>(kept);
}

std::optional<std::chrono::seconds> Admission::wait_before_admitted(std::size_t ahead) const {
  const auto each = recent_time();
  // The workers take the commands ahead a round at a time; the new one is in the round after.
  const auto rounds = static_cast<long long>(ahead / std::max<std::size_t>(workers_, 1));
  const auto finished = each * (rounds + 1);
  if (finished <= ANSWER_IN_TIME) return std::nullopt;
  // The queue drains at the same pace, so the excess is also the time it takes to vanish.
  const auto excess = std::chrono::ceil<std::chrono::seconds>(finished - ANSWER_IN_TIME);
  return std::max(excess, std::chrono::seconds(1));
}

}  // namespace leap_bot
