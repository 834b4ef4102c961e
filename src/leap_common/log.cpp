#include "leap_common/log.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace leap {
namespace {

// spdlog's registry is a static that dies at exit while detached workers may still warn. Once
// exit has begun, warnings go to the logger last found there, which is never destroyed.
std::atomic<bool> exiting{false};

struct LastLogger {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
};

LastLogger& last_logger() {
  static auto* instance = new LastLogger;
  return *instance;
}

std::shared_ptr<spdlog::logger> registered_or_new_logger() {
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] {
    spdlog::details::registry::instance();  // made first, so it is destroyed after the hook runs
    std::atexit([] { exiting = true; });
  });
  auto logger = spdlog::get("leap");
  if (!logger) {
    static std::mutex creation;
    std::lock_guard lock(creation);
    logger = spdlog::get("leap");
    if (!logger) logger = spdlog::stderr_logger_mt("leap");
  }
  return logger;
}

}  // namespace

void log_warning(const std::string& message) {
  auto& last = last_logger();
  try {
    std::shared_ptr<spdlog::logger> logger;
    if (exiting) {
      std::lock_guard lock(last.mutex);
      logger = last.logger;
    } else {
      logger = registered_or_new_logger();
      std::lock_guard lock(last.mutex);
      last.logger = logger;
    }
    if (logger) logger->warn(message);
  } catch (...) {
    // Logging must never turn a handled data problem into a failure.
  }
}

}  // namespace leap
