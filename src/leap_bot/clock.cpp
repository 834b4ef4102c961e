/*
 * Sleeps that another thread can cut short: sleep_for() returns true after the full duration and
 * false once interrupted, and the flag stays set, so later sleeps end at once.
 */
#include "leap_bot/clock.hpp"

namespace leap_bot {

bool SystemClock::sleep_for(Duration duration) {
  std::unique_lock lock(mutex_);
  return !woken_.wait_for(lock, duration, [this] { return interrupted_; });
}

void SystemClock::interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  woken_.notify_all();
}

}  // namespace leap_bot
