// The service's answers as they come off the wire: the chart and options readers take any body,
// and the crumb check any getcrumb answer. Errors are FeedError or NotFoundError, nothing else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.hpp"
#include "leap_common/dates.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"

namespace {

using leap_fuzz::require;

bool absent_or_finite(const std::optional<double>& value) {
  return !value || std::isfinite(*value);
}

// The two expected errors end the check quietly; an exception of an unrelated type escapes and
// libFuzzer reports it as a crash.
void check_chart(const leap::yahoo::HttpAnswer& answer) {
  try {
    const auto chart = leap::yahoo::read_chart(answer, "FUZZ");
    require(absent_or_finite(chart.price), "a chart price is finite");
    for (const auto& bar : chart.bars) {
      require(bar.close && std::isfinite(*bar.close), "every kept bar has a finite close");
    }
    // Holds in one direction only: bars require lists_bars, while a listing without kept bars
    // passes.
    require(chart.bars.empty() || chart.lists_bars, "bars come from a listing of bars");
  } catch (const leap::NotFoundError&) {
  } catch (const leap::FeedError&) {
  }
}

// Unlike the chart check, this one names FeedError alone as an expected error.
void check_option_chain(const leap::yahoo::HttpAnswer& answer) {
  try {
    const auto chain = leap::yahoo::read_option_chain(answer);
    for (const auto& expiration : chain.expirations) {
      require(leap::parse_date(expiration.date).has_value(), "an expiration is a date");
      require(leap::yahoo::utc_midnight_epoch(expiration.date).has_value(),
              "an expiration has a midnight");
    }
    for (const auto& row : chain.calls) {
      require(absent_or_finite(row.strike) && absent_or_finite(row.bid) &&
                  absent_or_finite(row.ask) && absent_or_finite(row.last_price) &&
                  absent_or_finite(row.implied_volatility),
              "chain values are finite or absent");
    }
  } catch (const leap::FeedError&) {
  }
}

void check_crumb(const std::string& body) {
  const auto crumb = leap::yahoo::valid_crumb(body);
  if (!crumb) return;
  require(!crumb->empty() && crumb->size() <= 32, "a crumb is short");
  // As a prefix of the body, the crumb cannot have had leading characters skipped or any byte
  // altered.
  require(body.starts_with(*crumb), "a crumb is the body's start");
  // Bytes from 0x80 up fail either way: a signed char makes them negative, an unsigned one puts
  // them above 0x7F.
  for (const char c : *crumb) require(c > ' ' && c < 0x7F, "a crumb is printable ASCII");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without this, data[0] would be read from nothing and size - 1 would wrap around.
  if (size == 0) return 0;
  // The first byte picks the status: mostly 200, sometimes an error status with a body.
  static constexpr long kStatuses[] = {200, 200, 200, 200, 404, 401, 500, 429};
  leap::yahoo::HttpAnswer answer;
  // The 8 matches the table's length. A first byte of 12 gives index 4, status 404; half of the
  // byte values give 200.
  answer.status = kStatuses[data[0] % 8];
  // The explicit length keeps NUL bytes in the body; a one-byte input gives an empty body.
  answer.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_chart(answer);
  check_option_chain(answer);
  // Gets the body alone, so the crumb is checked whatever status was picked.
  check_crumb(answer.body);
  return 0;
}
