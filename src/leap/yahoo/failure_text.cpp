#include "leap_detail/yahoo/failure_text.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "leap_common/log_text.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"

namespace leap::yahoo {
namespace {

// The service's own words, cleaned and cut so that a message stays readable.
constexpr std::size_t kLongestServiceText = 200;

std::string seconds_text(std::chrono::milliseconds waited) {
  const double seconds = static_cast<double>(waited.count()) / 1000.0;
  if (seconds >= 1.0) {
    const auto whole = std::llround(seconds);
    return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
  }
  return format_fixed(seconds, 1) + " seconds";
}

}  // namespace

std::string no_answer_in_time(std::chrono::milliseconds waited) {
  return "Yahoo Finance did not answer within " + seconds_text(waited);
}

std::string transport_failure(const Exchange& exchange, std::chrono::milliseconds waited) {
  switch (exchange.error) {
    case TransportError::timeout:
      return no_answer_in_time(waited);
    case TransportError::connect:
      return "Could not connect to Yahoo Finance (" + exchange.detail + ")";
    case TransportError::broken:
      return "The connection to Yahoo Finance broke off before the answer was complete (" +
             exchange.detail + ")";
    case TransportError::unreadable:
      return unreadable_answer(exchange.detail);
    case TransportError::none:
    case TransportError::other:
      break;
  }
  return "The request to Yahoo Finance failed (" + exchange.detail + ")";
}

std::string service_failure(long status) {
  if (status >= 500) {
    return "Yahoo Finance is having problems (HTTP " + std::to_string(status) + ")";
  }
  return "Yahoo Finance answered with an error (HTTP " + std::to_string(status) + ")";
}

std::string throttled() {
  return "Yahoo Finance is throttling requests (HTTP 429)";
}

std::string refused(const HttpAnswer& answer) {
  std::string reason = "HTTP " + std::to_string(answer.status);
  nlohmann::json document;
  try {
    document = parse_answer(answer.body);
  } catch (const std::exception&) {
    // Too deep to read: the status alone says it.
  }
  if (const auto* description = find(document, {"finance", "error", "description"});
      description && description->is_string()) {
    reason += ": " + service_text(description->get<std::string>());
  }
  return "Yahoo Finance refused access even with a fresh session (" + reason + ")";
}

std::string no_crumb(std::string_view why) {
  return "Yahoo Finance did not hand out a session key (" + std::string(why) + ")";
}

std::string unreadable_answer(std::string_view why) {
  return "Yahoo Finance sent an answer that could not be read (" + std::string(why) + ")";
}

std::string service_error(std::string_view description) {
  return "Yahoo Finance reported an error (" + service_text(description) + ")";
}

std::string no_session(std::string_view cookie_host, std::string_view consent) {
  return "could not get a session from Yahoo Finance: the cookie host failed (" +
         std::string(cookie_host) + "), and so did the consent page (" + std::string(consent) + ")";
}

std::string service_text(std::string_view text) {
  return printable_log_text(text, kLongestServiceText);
}

}  // namespace leap::yahoo
