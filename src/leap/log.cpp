#include "leap/log.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace leap {
namespace {

std::shared_ptr<spdlog::logger> leap_logger() {
  if (auto registered = spdlog::get("leap")) return registered;
  static std::mutex creation;
  std::lock_guard lock(creation);
  if (auto registered = spdlog::get("leap")) return registered;
  auto logger = spdlog::stderr_logger_mt("leap");
  // Kept to the end of the process: a detached worker may warn while static destructors run.
  static auto* keep_alive = new std::shared_ptr<spdlog::logger>(logger);
  (void)keep_alive;
  return logger;
}

}  // namespace

void log_warning(const std::string& message) {
  try {
    leap_logger()->warn(message);
  } catch (...) {
    // Logging must never turn a handled data problem into a failure.
  }
}

}  // namespace leap
