/*
 * Queues callables onto the thread of a context object until close clears it, and turns a stored
 * exception into text.
 */
#include "leap_desktop/background_job.hpp"

#include <QMetaObject>
#include <QObject>
#include <stdexcept>
#include <string>

namespace leap_desktop {

void CompletionMailbox::post(std::function<void()> completion) {
  std::lock_guard lock(mutex_);
  if (context_ == nullptr) return;
  QMetaObject::invokeMethod(context_, std::move(completion), Qt::QueuedConnection);
}

void CompletionMailbox::close() {
  // The lock waits for a post in progress, so the context may be destroyed once close returns.
  std::lock_guard lock(mutex_);
  context_ = nullptr;
}

std::string failure_text(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown failure";
  }
}

}  // namespace leap_desktop
