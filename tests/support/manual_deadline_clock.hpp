#ifndef LEAP_TESTS_MANUAL_DEADLINE_CLOCK_HPP
#define LEAP_TESTS_MANUAL_DEADLINE_CLOCK_HPP

#include <atomic>
#include <chrono>

#include "leap_detail/call_deadline.hpp"

namespace leap::testing {

// Time for the call deadlines that moves only when the test says so, so that a deadline passes
// exactly where the test puts it, however slow the machine. In place while it lives.
class ManualDeadlineClock final : public DeadlineClock {
 public:
  ManualDeadlineClock() { set_deadline_clock(this); }
  ~ManualDeadlineClock() override { set_deadline_clock(nullptr); }
  ManualDeadlineClock(const ManualDeadlineClock&) = delete;
  ManualDeadlineClock& operator=(const ManualDeadlineClock&) = delete;

  MarketDataClient::Deadline now() const override {
    return start_ + std::chrono::milliseconds(elapsed_ms_.load());
  }
  void advance(std::chrono::milliseconds by) { elapsed_ms_ += by.count(); }

 private:
  const MarketDataClient::Deadline start_ = std::chrono::steady_clock::now();
  std::atomic<std::chrono::milliseconds::rep> elapsed_ms_{0};
};

}  // namespace leap::testing

#endif  // LEAP_TESTS_MANUAL_DEADLINE_CLOCK_HPP
