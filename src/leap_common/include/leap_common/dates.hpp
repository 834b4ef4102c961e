#ifndef LEAP_COMMON_DATES_HPP
#define LEAP_COMMON_DATES_HPP

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace leap {

using Date = std::chrono::year_month_day;

// Strict "YYYY-MM-DD": four-digit year, month as one or two digits, day as one or two digits
// or a space and one digit, a real calendar date, nothing before or after.
std::optional<Date> parse_date(std::string_view text);

// Today's date on the local calendar.
Date today_local();

// Whole calendar days from `from` to `to`; negative when `to` is earlier.
int days_between(Date from, Date to);

Date add_days(Date date, int days);

// "YYYY-MM-DD" with leading zeros.
std::string format_iso_date(Date date);

}  // namespace leap

#endif  // LEAP_COMMON_DATES_HPP
