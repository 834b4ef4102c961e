/*
 * Turns date text into checked calendar dates and back, and counts days between dates. parse_date
 * walks the text with one position, which read_short_number moves past each number, so separators
 * and the end of the text are checked where the last number stopped. The arithmetic goes through
 * sys_days, a plain count of days, which takes care of month lengths and leap years.
 */
#include "leap_common/dates.hpp"

#include <cstdio>
#include <ctime>

namespace leap {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one or two digits at `pos`; with `allow_space`, also a space followed by one digit.
std::optional<unsigned> read_short_number(std::string_view text, std::size_t& pos,
                                          bool allow_space) {
  if (pos >= text.size()) return std::nullopt;
  if (allow_space && text[pos] == ' ') {
    if (pos + 1 < text.size() && is_digit(text[pos + 1])) {
      pos += 2;
      return static_cast<unsigned>(text[pos - 1] - '0');
    }
    return std::nullopt;
  }
  if (!is_digit(text[pos])) return std::nullopt;
  unsigned value = static_cast<unsigned>(text[pos++] - '0');
  // A third digit stays unread, so "2025-123-01" fails on the '-' check in parse_date.
  if (pos < text.size() && is_digit(text[pos])) value = value * 10 + (text[pos++] - '0');
  return value;
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
  // The shortest accepted form has eight characters, as "2025-1-5", which also keeps text[0] to
  // text[4] in range.
  if (text.size() < 8) return std::nullopt;
  int year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    year = year * 10 + (text[i] - '0');
  }
  if (year == 0 || text[4] != '-') return std::nullopt;
  std::size_t pos = 5;
  const auto month = read_short_number(text, pos, false);
  if (!month || pos >= text.size() || text[pos] != '-') return std::nullopt;
  ++pos;
  const auto day = read_short_number(text, pos, true);
  if (!day || pos != text.size()) return std::nullopt;
  const Date date{std::chrono::year{year}, std::chrono::month{*month}, std::chrono::day{*day}};
  // Refuses well-formed text that is no date, such as 2025-02-30 or month 13.
  if (!date.ok()) return std::nullopt;
  return date;
}

Date today_local() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0.
  return Date{std::chrono::year{local.tm_year + 1900},
              std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
              std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

int days_between(Date from, Date to) {
  return static_cast<int>((std::chrono::sys_days{to} - std::chrono::sys_days{from}).count());
}

Date add_days(Date date, int days) {
  return Date{std::chrono::sys_days{date} + std::chrono::days{days}};
}

std::string format_iso_date(Date date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer;
}

}  // namespace leap
