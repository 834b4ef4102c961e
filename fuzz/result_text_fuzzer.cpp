// format_leap_result on any record the entry points can give: every text is valid UTF-8 within
// one chat message, and a long listing loses no reference when it is split.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <leap/leap.hpp>
#include <string>

#include "fuzz_checks.hpp"
#include "leap_common/dates.hpp"
#include "leap_detail/result_text.hpp"
#include "leap_detail/unicode.hpp"

namespace {

using leap_fuzz::require;

// Prices the readers accept are at most 1e7 dollars a share; a position is at most 500
// contracts of 100 shares, so money of a whole position stays within 1e13.
constexpr double kMaxShare = 1e7;
constexpr double kMaxPosition = 1e13;

// Does no checking of its own: the caller must not pass a surrogate or a value above 0x10FFFF. For
// example, 0x20AC takes the third branch and gives E2 82 AC.
std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// `longest` counts code points, not bytes, so 200 of them can take 800 bytes. The result is never
// empty: the length starts at 1, and a provider without bytes left gives the low end of a range.
std::string text(FuzzedDataProvider& input, std::size_t longest) {
  std::string out;
  const auto length = input.ConsumeIntegralInRange<std::size_t>(1, longest);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = input.ConsumeIntegralInRange<char32_t>(0x20, 0x10FFFF);
    // A surrogate has no valid UTF-8 form; one let through here would break the UTF-8 property by
    // way of the input, not the formatter.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c == '|') c = '/';  // keeps the count of reference lines below honest
    out += utf8_of(c);
  }
  return out;
}

// The date is drawn separately from any `dte`, so the two need not agree within one record.
std::string expiration(FuzzedDataProvider& input) {
  const leap::Date start{std::chrono::year{2020}, std::chrono::January, std::chrono::day{1}};
  return leap::format_iso_date(leap::add_days(start, input.ConsumeIntegralInRange(0, 20'000)));
}

double share(FuzzedDataProvider& input) {
  return input.ConsumeFloatingPointInRange(0.0, kMaxShare);
}

double position(FuzzedDataProvider& input) {
  return input.ConsumeFloatingPointInRange(-kMaxPosition, kMaxPosition);
}

double iv(FuzzedDataProvider& input) {
  return input.ConsumeFloatingPointInRange(0.0, 10'000.0);
}

// `gain` is only carried along: the price and the profit are drawn freely and need not follow from
// it.
leap::PriceTarget target(FuzzedDataProvider& input, int gain) {
  return {gain, input.ConsumeFloatingPointInRange(0.0, 10 * kMaxShare), position(input)};
}

// The figures are drawn independently, so the bid may exceed the ask and the breakeven need not
// match strike plus premium. The order of the lines is the order in which input bytes are used up;
// moving one changes what a saved input means.
leap::LeapSetup setup(FuzzedDataProvider& input, const std::string& symbol) {
  leap::LeapSetup s{};
  s.symbol = symbol;
  s.current_price = share(input);
  s.expiration = expiration(input);
  s.dte = input.ConsumeIntegralInRange(0, 20'000);
  s.strike = share(input);
  s.premium = share(input);
  s.bid = share(input);
  s.ask = share(input);
  s.implied_vol = iv(input);
  s.contracts = input.ConsumeIntegralInRange(1, 500);
  s.total_cost = position(input);
  s.breakeven = input.ConsumeFloatingPointInRange(0.0, 2 * kMaxShare);
  s.intrinsic_value = position(input);
  s.time_value = position(input);
  s.cost_pct = input.ConsumeFloatingPointInRange(0.0, 1e9);
  for (const int gain : leap::TARGET_GAINS) s.target_profits.push_back(target(input, gain));
  for (const int gain : {10, 25, 50}) s.profitable_scenarios.push_back(target(input, gain));
  return s;
}

// Symbol and price are set in every case; after them at most one of error, setup and references is
// filled.
leap::LeapResult record(FuzzedDataProvider& input) {
  leap::LeapResult result;
  result.symbol = text(input, 16);
  result.current_price = share(input);
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      result.error = text(input, 200);
      break;
    case 1:
      result.setup = setup(input, result.symbol);
      break;
    case 2: {
      // Engages the optional before the count is known, so a count of 0 gives an empty listing,
      // which differs from the default case with no listing.
      result.references.emplace();
      const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 300);
      // Stopping when the bytes run out keeps a short input from being padded with up to 300
      // identical rows of lowest values.
      for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        // Inside braces the draws run from left to right, so the same input gives the same row
        // again.
        result.references->push_back({expiration(input), input.ConsumeIntegralInRange(0, 20'000),
                                      share(input), share(input), share(input), share(input),
                                      iv(input)});
      }
      break;
    }
    default:
      break;  // nothing at all
  }
  return result;
}

std::size_t count_of(const std::string& whole, const std::string& part) {
  std::size_t count = 0;
  // Moving on by one character would count overlapping matches too; the part searched for below
  // cannot overlap itself.
  for (auto at = whole.find(part); at != std::string::npos; at = whole.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const leap::LeapResult result = record(input);
  const auto texts = leap::format_leap_result(result);
  require(!texts.empty(), "a result has a text");
  std::size_t expirations_shown = 0;
  for (const auto& shown : texts) {
    require(leap_fuzz::valid_utf8(shown), "a text is valid UTF-8");
    require(leap::code_point_length(shown) <= leap::MESSAGE_LIMIT, "a text fits one message");
    // Summed over all texts, since a listing may be split between them. A marker cut in two by a
    // split would be missed and make the total too small.
    if (result.references) expirations_shown += count_of(shown, " DTE) | ATM $");
  }
  // The total is compared only for a pure listing; an empty one must show 0 markers.
  if (result.error.empty() && !result.setup && result.references) {
    require(expirations_shown == result.references->size(), "every reference is shown once");
  }
  return 0;
}
