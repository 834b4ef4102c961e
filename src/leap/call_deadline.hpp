#ifndef LEAP_SRC_CALL_DEADLINE_HPP
#define LEAP_SRC_CALL_DEADLINE_HPP

#include <leap/market_data.hpp>
#include <memory>
#include <string>

namespace leap {

// The end of one entry-point call: while one lives, every feed opened on this thread by
// open_call_feed shares its deadline, the client's call_time_limit() from the moment the
// outermost one was made. An entry point adopts it with one line at its top:
//   const CallDeadline deadline;
// An entry point that calls another keeps its own deadline for both.
class CallDeadline {
 public:
  CallDeadline();
  ~CallDeadline();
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

#endif  // LEAP_SRC_CALL_DEADLINE_HPP
