#ifndef LEAP_DESKTOP_LOGGED_CAUSES_HPP
#define LEAP_DESKTOP_LOGGED_CAUSES_HPP

#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "leap_desktop/background_job.hpp"

// The core answers a network failure with a message for people ("Options data unavailable
// right now...") and logs its cause ("Could not resolve host ..."). A job records what is
// logged on its own thread, so that the box about it can show the cause as its details.
namespace leap_desktop {

// Adds the recording to the core's "leap" logger; what is logged still goes to standard error.
// Once, on the UI thread, before the first job.
void record_logged_causes();

// Collects what the core logs on this thread while it lives.
class CauseRecorder {
 public:
  CauseRecorder();
  ~CauseRecorder();
  CauseRecorder(const CauseRecorder&) = delete;
  CauseRecorder& operator=(const CauseRecorder&) = delete;

  std::vector<std::string> take();

 private:
  std::vector<std::string> causes_;
  std::vector<std::string>* outer_;
};

template <typename Value>
struct Logged {
  Value value;
  std::vector<std::string> causes;  // what the core logged while it was made
};

// A failed job: the failure's own message, and what was logged before it.
class LoggedFailure : public std::runtime_error {
 public:
  LoggedFailure(const std::string& message, std::vector<std::string> causes)
      : std::runtime_error(message), causes_(std::move(causes)) {}
  const std::vector<std::string>& causes() const { return causes_; }

 private:
  std::vector<std::string> causes_;
};

// `work`, recording what the core logs while it runs.
template <typename Work>
auto recording_causes(Work work) {
  return [work = std::move(work)]() mutable {
    CauseRecorder recorder;
    try {
      return Logged<std::invoke_result_t<Work&>>{work(), recorder.take()};
    } catch (...) {
      throw LoggedFailure(failure_text(std::current_exception()), recorder.take());
    }
  };
}

// The causes a failure carries, if any.
std::vector<std::string> causes_of(const std::exception_ptr& error);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LOGGED_CAUSES_HPP
