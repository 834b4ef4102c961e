/*
 * Bounds the feed requests of one entry-point call by a shared deadline and stop token. The
 * outermost CallDeadline on a thread puts a CallShare in thread-local storage, open_call_feed
 * copies it into a DeadlineFeed, and that wrapper checks it around the requests it forwards. Work
 * moved to another thread must carry the share along: take it with current() and construct a
 * CallDeadline from it there.
 */
#include "leap_detail/call_deadline.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "leap_common/numbers.hpp"
#include "leap_detail/messages.hpp"

namespace leap {
namespace {

using std::chrono::milliseconds;

using RunningCall = CallShare;

thread_local std::optional<RunningCall> running_call;

// Read by workers of a call while a test may set it between calls.
std::atomic<const DeadlineClock*> deadline_clock{nullptr};

MarketDataClient::Deadline now() {
  const DeadlineClock* clock = deadline_clock.load(std::memory_order_acquire);
  return clock ? clock->now() : std::chrono::steady_clock::now();
}

// A day is beyond any call; larger limits would overflow the clock.
constexpr milliseconds kLongestLimit{24 * 3600 * 1000};

RunningCall start_call(milliseconds limit) {
  // A negative limit becomes zero, which puts the deadline at now(); passed() compares with >=, so
  // the first request is already refused.
  limit = std::clamp(limit, milliseconds::zero(), kLongestLimit);
  return {now() + limit, limit, {}};
}

RunningCall start_call(const MarketDataClient& client) {
  return start_call(client.call_time_limit());
}

class DeadlineFeed final : public TickerFeed {
 public:
  DeadlineFeed(std::unique_ptr<TickerFeed> inner, RunningCall call)
      : inner_(std::move(inner)), call_(call) {}

  std::optional<double> fetch_last_price() override {
    return ask([&] { return inner_->fetch_last_price(); });
  }
  std::vector<DailyBar> fetch_daily_closes(std::string_view period) override {
    return ask([&] { return inner_->fetch_daily_closes(period); });
  }
  std::vector<std::string> fetch_expirations() override {
    return ask([&] { return inner_->fetch_expirations(); });
  }
  std::vector<ChainRow> fetch_calls(std::string_view expiration) override {
    return ask([&] { return inner_->fetch_calls(expiration); });
  }
  std::unique_ptr<TickerFeed> open_sibling() override {
    auto sibling = inner_->open_sibling();
    if (!sibling) return nullptr;
    // The sibling gets the same share, so its time runs from the start of the call, not from its
    // own opening.
    return std::make_unique<DeadlineFeed>(std::move(sibling), call_);
  }
  // Asks nothing of the service, so no deadline applies.
  std::optional<std::string> market_state() override { return inner_->market_state(); }

 private:
  bool passed() const { return now() >= call_.deadline; }
  bool stopped() const { return call_.stop.stop_requested(); }

  template <typename Request>
  std::invoke_result_t<Request> ask(Request&& request) {
    // Stop is tested before the deadline, here and after a failure, so a call that is both stopped
    // and late reports CallStopped.
    if (stopped()) throw CallStopped(std::string(messages::CALL_STOPPED));
    if (passed()) throw CallTimeLimitPassed(messages::call_time_limit_passed(call_.limit));
    try {
      return request();
    } catch (const FeedError& e) {
      if (stopped()) throw CallStopped(std::string(messages::CALL_STOPPED));
      // With a deadline at 10 s, a failure at 9 s goes on unchanged, while one at 11 s becomes
      // CallTimeLimitPassed with the feed's text in brackets. An answer that arrives late is still
      // returned.
      if (!passed()) throw;
      throw CallTimeLimitPassed(messages::call_time_limit_passed(call_.limit) + " (" + e.what() +
                                ")");
    }
  }

  std::unique_ptr<TickerFeed> inner_;
  RunningCall call_;
};

}  // namespace

void set_deadline_clock(const DeadlineClock* clock) {
  // Only the pointer is kept, so the clock must outlive its use; null brings back steady_clock.
  deadline_clock.store(clock, std::memory_order_release);
}

CallDeadline::CallDeadline() : outermost_(!running_call) {
  if (!outermost_) return;
  try {
    running_call = start_call(*market_data_client());
  } catch (...) {
    // A client that cannot be made fails again in the call's guarded span, as a value.
    running_call = start_call(DEFAULT_CALL_TIME_LIMIT);
  }
}

CallDeadline::CallDeadline(std::stop_token stop) : CallDeadline() {
  // A nested call's token is dropped: the share of the outermost call governs.
  if (outermost_) running_call->stop = std::move(stop);
}

CallDeadline::CallDeadline(const CallShare& call) : outermost_(!running_call) {
  if (outermost_) running_call = call;
}

CallShare CallDeadline::current() {
  return running_call ? *running_call : start_call(*market_data_client());
}

CallDeadline::~CallDeadline() {
  // Clearing from a nested one would leave the rest of the outer call without its deadline.
  if (outermost_) running_call.reset();
}

bool call_stop_requested() {
  return running_call && running_call->stop.stop_requested();
}

std::unique_ptr<TickerFeed> open_call_feed(const std::string& symbol) {
  const auto client = market_data_client();
  const RunningCall call = running_call ? *running_call : start_call(*client);
  return std::make_unique<DeadlineFeed>(client->open_feed_until(symbol, call.deadline), call);
}

}  // namespace leap
