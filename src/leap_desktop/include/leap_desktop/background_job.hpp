#ifndef LEAP_DESKTOP_BACKGROUND_JOB_HPP
#define LEAP_DESKTOP_BACKGROUND_JOB_HPP

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

class QObject;

namespace leap_desktop {

// The way back from worker threads to the UI thread. Completions are queued to `context` with
// zero delay and run there one at a time, in posting order. Once closed, nothing more is queued,
// and whatever was queued already is dropped by Qt when the context is destroyed, so a worker
// that outlives the window never reaches freed memory.
class CompletionMailbox {
 public:
  explicit CompletionMailbox(QObject* context) : context_(context) {}

  // Any thread.
  void post(std::function<void()> completion);
  // UI thread, before the context is destroyed.
  void close();

 private:
  std::mutex mutex_;  // held only while a completion is handed to Qt's event queue
  QObject* context_;
};

// Runs `work` on a new detached thread and posts `done(result, error)` through `mailbox`: the
// value and no error, or no value and the failure. A thread that cannot be started counts as a
// failed job.
template <typename Work, typename Done>
void run_detached(const std::shared_ptr<CompletionMailbox>& mailbox, Work work, Done done) {
  using Result = std::invoke_result_t<Work&>;
  auto runner = [mailbox, work = std::move(work), done]() mutable {
    std::optional<Result> result;
    std::exception_ptr error;
    try {
      result.emplace(work());
    } catch (...) {
      error = std::current_exception();
    }
    mailbox->post([done = std::move(done), result = std::move(result), error]() mutable {
      done(std::move(result), error);
    });
  };
  try {
    std::thread(std::move(runner)).detach();
  } catch (...) {
    mailbox->post([done = std::move(done), error = std::current_exception()]() mutable {
      done(std::optional<Result>{}, error);
    });
  }
}

// The message of a failure, for the user.
std::string failure_text(const std::exception_ptr& error);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_BACKGROUND_JOB_HPP
