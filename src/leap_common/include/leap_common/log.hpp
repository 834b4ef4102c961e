#ifndef LEAP_COMMON_LOG_HPP
#define LEAP_COMMON_LOG_HPP

#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "leap_common/log_text.hpp"

namespace leap {

// Sends a warning to the spdlog logger named "leap": the one a front end registered, or else a
// thread-safe stderr logger made on first use. Safe from any thread.
void log_warning(const std::string& message);

// A text argument comes from outside (a failure's message, a symbol) and is cleaned; other
// arguments go in as they are.
template <typename Arg>
decltype(auto) loggable(Arg&& arg) {
  if constexpr (std::is_convertible_v<const Arg&, std::string_view>) {
    return printable_log_text(std::string_view(arg));
  } else {
    return std::forward<Arg>(arg);
  }
}

// printf-style, as the messages are documented: warn("Quote unavailable for %s: %s", sym, why).
template <typename... Args>
void warn(const char* format, Args&&... args) {
  log_warning(fmt::sprintf(format, loggable(std::forward<Args>(args))...));
}

}  // namespace leap

#endif  // LEAP_COMMON_LOG_HPP
