#ifndef LEAP_BOT_CLOCK_HPP
#define LEAP_BOT_CLOCK_HPP

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace leap_bot {

// Time as an input: the signature window, the caches, the rate limit and the give-up deadline
// read it here, so that tests move it forward instead of sleeping.
class Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  // For intervals: caches, rate limit, deadlines.
  virtual TimePoint now() const = 0;
  // Seconds since the epoch, to compare with the request's timestamp.
  virtual std::chrono::system_clock::time_point wall_now() const = 0;
  // Waits (a fake clock moves on instead); returns false when the wait was cut short because the
  // program is stopping.
  virtual bool sleep_for(Duration duration) = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wall_now() const override {
    return std::chrono::system_clock::now();
  }
  bool sleep_for(Duration duration) override;
  // Wakes every sleeper at once, now and later: the program is stopping.
  void interrupt();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool interrupted_ = false;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_CLOCK_HPP
