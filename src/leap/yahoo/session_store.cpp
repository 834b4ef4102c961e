/*
 * Shares one session between threads and lets one handshake run at a time. get returns the current
 * session, waits for a running handshake or runs one itself, with mutex_ released meanwhile.
 * invalidate drops a session, so that the next get makes a new one.
 */
#include "leap_detail/yahoo/session_store.hpp"

#include <exception>
#include <leap/market_data.hpp>

namespace leap::yahoo {

Session SessionStore::get(Clock::time_point deadline, const std::function<Session()>& handshake,
                          const std::string& timeout_message) {
  std::unique_lock lock(mutex_);
  while (!current_ && in_flight_) {
    const auto seen = handshakes_finished_;
    // Waiting on the counter, not on in_flight_, notices a finished handshake even when the next
    // has already begun.
    if (!finished_.wait_until(lock, deadline, [&] { return handshakes_finished_ != seen; })) {
      throw FeedError(timeout_message);
    }
    // Waiters share the failure instead of each repeating the handshake.
    if (!current_ && last_failed_handshake_ == handshakes_finished_) {
      throw FeedError(last_failure_);
    }
  }
  if (current_) return *current_;

  in_flight_ = true;
  lock.unlock();
  std::optional<Session> made;
  std::string failure;
  std::exception_ptr error;
  try {
    made = handshake();
  } catch (const std::exception& e) {
    failure = e.what();
    error = std::current_exception();
  } catch (...) {
    failure = "the session handshake failed";
    error = std::current_exception();
  }
  lock.lock();
  in_flight_ = false;
  ++handshakes_finished_;
  if (made) {
    made->generation = next_generation_++;
    current_ = made;
  } else {
    last_failed_handshake_ = handshakes_finished_;
    last_failure_ = failure;
  }
  finished_.notify_all();
  if (error) std::rethrow_exception(error);
  return *made;
}

void SessionStore::invalidate(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // A late report about an older session must not drop its replacement.
  if (current_ && current_->generation == generation) current_.reset();
}

}  // namespace leap::yahoo
