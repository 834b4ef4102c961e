/*
 * Counts refused commands by reason and sums them up in one line of text per period. Counting and
 * reporting may happen on different threads, so both work under the same mutex. A report empties
 * the counts and starts the next period.
 */
#include "leap_bot/refusal_tally.hpp"

namespace leap_bot {
namespace {

// Indexed by the numeric value of Refusal, as counts_ is: the order here must follow the
// enumerators.
constexpr std::array<const char*, 4> kNames = {"busy", "queue full", "rate limited", "restarting"};

// Made to follow "in the last": 90 gives "minute", 150 gives "2 minutes".
std::string span_text(long long seconds) {
  if (seconds >= 60 && seconds < 120) return "minute";
  if (seconds < 60) return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  return std::to_string(seconds / 60) + " minutes";
}

}  // namespace

void RefusalTally::add(Refusal refusal) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  // A period starts with its first refusal, so a quiet hour is not reported as part of it.
  if (counts_ == decltype(counts_){}) period_start_ = now;
  ++counts_[static_cast<std::size_t>(refusal)];
}

std::optional<std::string> RefusalTally::report() {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  if (now - period_start_ < REFUSAL_LOG_PERIOD) return std::nullopt;
  return take(now);
}

std::optional<std::string> RefusalTally::report_now() {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  return take(now);
}

// Takes no lock itself; both callers hold mutex_. Three busy and one rate limited over 150 s give
// "4 commands refused in the last 2 minutes: 3 busy, 1 rate limited".
std::optional<std::string> RefusalTally::take(Clock::TimePoint now) {
  std::size_t total = 0;
  std::string parts;
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    total += counts_[i];
    parts += (parts.empty() ? "" : ", ") + std::to_string(counts_[i]) + " " + kNames[i];
  }
  // Measured before period_start_ is moved on.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now - period_start_).count();
  period_start_ = now;
  counts_ = {};
  if (total == 0) return std::nullopt;
  return std::to_string(total) + (total == 1 ? " command" : " commands") + " refused in the last " +
         span_text(seconds) + ": " + parts;
}

}  // namespace leap_bot
