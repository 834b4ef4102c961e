/*
 * Rounds and formats doubles through std::to_chars, so a number from round_to and the text from
 * format_fixed agree on the digits, whatever the locale. Non-finite values pass through without
 * rounding or grouping.
 */
#include "leap_common/numbers.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace leap {
namespace {

// Large enough for any double in fixed notation with up to 17 decimals.
constexpr int kBufferSize = 400;

std::string to_fixed_text(double value, int decimals) {
  char buffer[kBufferSize];
  // std::to_chars is exact: it rounds the binary value's full decimal expansion, ties to even.
  auto [end, ec] =
      std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, decimals);
  // With too many digits for the buffer, the text has the six decimals of std::to_string instead.
  if (ec != std::errc{}) return std::to_string(value);
  return std::string(buffer, end);
}

std::string group_thousands(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  const int count = static_cast<int>(digits.size());
  for (int i = 0; i < count; ++i) {
    // count - i digits are still to come: "1234567" gets commas at i = 1 and i = 4, giving
    // "1,234,567".
    if (i > 0 && (count - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

double round_to(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  char buffer[kBufferSize];
  auto [end, ec] =
      std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return value;
  double rounded = 0.0;
  // Reads the rounded text back as the nearest double. 2.675 is stored slightly below that value,
  // so two decimals give 2.67.
  std::from_chars(buffer, end, rounded);
  return rounded;
}

std::string format_fixed(double value, int decimals, Grouping grouping, Sign sign) {
  std::string text = to_fixed_text(value, decimals);
  // The sign is taken from the text, so -0.001 at two decimals stays "-0.00", and it is set aside
  // so that grouping counts digits only.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  if (grouping == Grouping::thousands && std::isfinite(value)) {
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point);
    text = group_thousands(whole) + fraction;
  }
  if (negative) return "-" + text;
  if (sign == Sign::always) return "+" + text;
  return text;
}

std::string format_general(double value) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  if (ec != std::errc{}) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace leap
