#ifndef LEAP_DETAIL_YAHOO_SESSION_STORE_HPP
#define LEAP_DETAIL_YAHOO_SESSION_STORE_HPP

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace leap::yahoo {

// The cookie and the crumb that the options endpoint asks for. They are made together and
// replaced together.
struct Session {
  std::string cookie;  // the Cookie header's value
  std::string crumb;
  std::uint64_t generation = 0;  // set by the store
};

// Holds the one session of a client. Only one handshake runs at a time: callers that arrive
// meanwhile wait for its outcome and share it, success or failure. Nothing but a successful
// handshake is kept, so the next caller after a failure tries afresh.
class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;

  // The current session, or a new one from `handshake`. Throws what the handshake throws, and
  // FeedError(timeout_message) when the deadline passes while waiting for another's handshake.
  Session get(Clock::time_point deadline, const std::function<Session()>& handshake,
              const std::string& timeout_message);

  // Forgets session `generation` if it is still the current one: the service refused it.
  void invalidate(std::uint64_t generation);

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<Session> current_;
  bool in_flight_ = false;
  std::uint64_t handshakes_finished_ = 0;
  std::uint64_t last_failed_handshake_ = 0;
  std::string last_failure_;
  std::uint64_t next_generation_ = 1;
};

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_SESSION_STORE_HPP
