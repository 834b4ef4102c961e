// Dates, number formats and ticker normalisation: round trips and agreement between helpers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_checks.hpp"
#include "leap_common/dates.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/unicode.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"

namespace {

using leap_fuzz::require;

// Text that does not parse as a date is an accepted answer and ends the check. Otherwise the ISO
// form, not the typed text, is what has to survive the round trip.
void check_date(const std::string& text, int days) {
  const auto date = leap::parse_date(text);
  if (!date) return;
  const std::string iso = leap::format_iso_date(*date);
  require(iso.size() == 10, "an ISO date has ten characters");
  require(leap::parse_date(iso) == date, "an ISO date reads back as the same date");
  // A million days is about 2,700 years, so `later` can leave the four-digit years; it is compared
  // by day count and not formatted.
  const leap::Date later = leap::add_days(*date, days);
  require(leap::days_between(*date, later) == days, "days_between undoes add_days");
  const auto midnight = leap::yahoo::utc_midnight_epoch(iso);
  require(midnight.has_value(), "a date has a midnight");
  // Only a different date breaks this: when no date text comes back, value_or(iso) compares iso
  // with itself.
  require(leap::yahoo::utc_date_text(static_cast<double>(*midnight)).value_or(iso) == iso,
          "the midnight of a date is on that date");
}

// The two low bits of `style` choose independently: 0 is plain, 1 groups, 2 forces the sign, 3
// does both.
void check_fixed(double value, int decimals, std::uint8_t style) {
  const auto grouping = style & 1 ? leap::Grouping::thousands : leap::Grouping::none;
  const auto sign = style & 2 ? leap::Sign::always : leap::Sign::negative_only;
  const std::string text = leap::format_fixed(value, decimals, grouping, sign);
  require(!text.empty(), "a number has a text");
  // The checks below need a number: NaN would fail the comparison with round_to, as it never
  // equals itself.
  if (!std::isfinite(value)) return;

  require(text.front() != '+' || sign == leap::Sign::always, "a plus sign only when asked for");
  std::string plain;
  // "+1,234.50" becomes "1234.50"; a minus sign is kept, because the plain format shows it as
  // well.
  for (const char c : text.substr(text.front() == '+' ? 1 : 0)) {
    if (c != ',') plain += c;
  }
  require(plain == leap::format_fixed(value, decimals), "grouping and sign only add characters");
  const auto point = plain.find('.');
  // For "1234.50" the size is 7 and the point is at 4, so 7 - 4 - 1 = 2 decimals.
  require(decimals == 0 ? point == std::string::npos
                        : point != std::string::npos &&
                              plain.size() - point - 1 == static_cast<std::size_t>(decimals),
          "as many decimals as asked for");

  const double shown = std::strtod(plain.c_str(), nullptr);
  const double rounded = leap::round_to(value, decimals);
  // -0.0 == 0.0 holds, so the sign bits are compared separately to tell "-0.00" from "0.00".
  require(shown == rounded && std::signbit(shown) == std::signbit(rounded),
          "format_fixed shows the value of round_to");
  const std::string general = leap::format_general(value);
  require(!general.empty() && general.size() <= 13, "the general format is short");
}

// `typed` can be any bytes, malformed UTF-8 included, yet the symbol made from it must be well
// formed.
void check_symbol(const std::string& typed) {
  const std::string symbol = leap::normalize_symbol(typed);
  require(leap_fuzz::valid_utf8(symbol), "a symbol is valid UTF-8");
  require(leap::normalize_symbol(symbol) == symbol, "normalising twice changes nothing");
  require(symbol.empty() || (symbol.front() != ' ' && symbol.back() != ' '),
          "no space at either end");
  require(leap::code_point_length(symbol) <= symbol.size(), "code points fit in the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int days = input.ConsumeIntegralInRange<int>(-1'000'000, 1'000'000);
  const double value = input.ConsumeFloatingPoint<double>();
  const int decimals = input.ConsumeIntegralInRange<int>(0, 17);
  const auto style = input.ConsumeIntegral<std::uint8_t>();
  // Takes all that is left, so the numbers have to be drawn before it. The date and symbol checks
  // share this text.
  const std::string text = input.ConsumeRemainingBytesAsString();
  check_date(text, days);
  check_fixed(value, decimals, style);
  check_symbol(text);
  return 0;
}
