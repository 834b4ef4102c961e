#ifndef LEAP_COMMON_LOG_TEXT_HPP
#define LEAP_COMMON_LOG_TEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace leap {

// Text from outside (the service's own words, a typed symbol) as it may go into a log line:
// control characters, line and direction marks and invalid UTF-8 bytes written as escapes
// ("\n", "\x1b", "\u202e"), and at most `max_code_points` code points of it kept, the rest
// replaced by "…".
inline constexpr std::size_t LOGGED_TEXT_LIMIT = 300;
std::string printable_log_text(std::string_view text,
                               std::size_t max_code_points = LOGGED_TEXT_LIMIT);

}  // namespace leap

#endif  // LEAP_COMMON_LOG_TEXT_HPP
