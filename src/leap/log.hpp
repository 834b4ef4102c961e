#ifndef LEAP_SRC_LOG_HPP
#define LEAP_SRC_LOG_HPP

#include <fmt/printf.h>

#include <string>
#include <utility>

namespace leap {

// Sends a warning to the spdlog logger named "leap": the one a front end registered, or else a
// thread-safe stderr logger made on first use. Safe from any thread.
void log_warning(const std::string& message);

// printf-style, as the messages are documented: warn("Quote unavailable for %s: %s", sym, why).
template <typename... Args>
void warn(const char* format, Args&&... args) {
  log_warning(fmt::sprintf(format, std::forward<Args>(args)...));
}

}  // namespace leap

#endif  // LEAP_SRC_LOG_HPP
