#ifndef LEAP_DETAIL_CALL_DEADLINE_HPP
#define LEAP_DETAIL_CALL_DEADLINE_HPP

#include <atomic>
#include <chrono>
#include <leap/market_data.hpp>
#include <memory>
#include <stop_token>
#include <string>

namespace leap {

// The deadline of a running call and the limit it came from, to hand to a worker thread.
struct CallShare {
  MarketDataClient::Deadline deadline;
  std::chrono::milliseconds limit;
  std::stop_token stop;  // a caller's wish to end the call early; none by default
};

// Where call deadlines read the time: the steady clock unless a test puts its own in place, so
// that it reaches a deadline by moving the clock instead of sleeping.
class DeadlineClock {
 public:
  virtual ~DeadlineClock() = default;
  virtual MarketDataClient::Deadline now() const = 0;
};

// Puts `clock` in place of the steady clock for every deadline set or checked from now on;
// nullptr puts the steady clock back. The caller keeps `clock` alive until it is replaced.
void set_deadline_clock(const DeadlineClock* clock);

// The end of one entry-point call: while one lives, every feed opened on this thread by
// open_call_feed shares its deadline, the client's call_time_limit() from the moment the
// outermost one was made. An entry point adopts it with one line at its top:
//   const CallDeadline deadline;
// An entry point that calls another keeps its own deadline for both.
class CallDeadline {
 public:
  CallDeadline();
  // The same, for a call its caller may stop: once `stop` is requested, every request of the
  // call ends at its next check with CallStopped.
  explicit CallDeadline(std::stop_token stop);
  // Joins a call started on another thread: a worker of an entry point keeps its caller's
  // deadline.
  explicit CallDeadline(const CallShare& call);
  ~CallDeadline();

  // The call running on this thread, or a new one when none is.
  static CallShare current();
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

 private:
  bool outermost_;
};

// A request made after the call's deadline, or cut short by it. The core answers it as data
// unavailable and asks nothing more.
class CallTimeLimitPassed : public FeedError {
 public:
  using FeedError::FeedError;
};

// A request made after the caller stopped the call, or cut short by it.
class CallStopped : public FeedError {
 public:
  using FeedError::FeedError;
};

// Whether the call running on this thread has been stopped by its caller; the transport asks
// this while a request runs, so that a stopped call's requests end at once.
bool call_stop_requested();

// The feed of a normalised symbol on the process-wide client, bounded by this thread's call
// deadline (one of its own when no CallDeadline lives): a request asked for after the deadline,
// or failing once it has passed, throws CallTimeLimitPassed.
std::unique_ptr<TickerFeed> open_call_feed(const std::string& symbol);

}  // namespace leap

#endif  // LEAP_DETAIL_CALL_DEADLINE_HPP
