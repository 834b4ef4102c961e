#ifndef LEAP_DETAIL_CALL_DEADLINE_HPP
#define LEAP_DETAIL_CALL_DEADLINE_HPP

#include <chrono>
#include <leap/market_data.hpp>
#include <memory>
#include <string>

namespace leap {

// The deadline of a running call and the limit it came from, to hand to a worker thread.
struct CallShare {
  MarketDataClient::Deadline deadline;
  std::chrono::milliseconds limit;
};

// The end of one entry-point call: while one lives, every feed opened on this thread by
// open_call_feed shares its deadline, the client's call_time_limit() from the moment the
// outermost one was made. An entry point adopts it with one line at its top:
//   const CallDeadline deadline;
// An entry point that calls another keeps its own deadline for both.
class CallDeadline {
 public:
  CallDeadline();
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

// The feed of a normalised symbol on the process-wide client, bounded by this thread's call
// deadline (one of its own when no CallDeadline lives): a request asked for after the deadline,
// or failing once it has passed, throws CallTimeLimitPassed.
std::unique_ptr<TickerFeed> open_call_feed(const std::string& symbol);

}  // namespace leap

#endif  // LEAP_DETAIL_CALL_DEADLINE_HPP
