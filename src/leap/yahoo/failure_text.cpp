/*
 * Puts failed exchanges and refusals into words for error messages. transport_failure picks the
 * wording by the kind of transport error, while refused and service_error quote the service's own
 * description. Those descriptions go through service_text, which bounds their length; the
 * transport's detail is passed on as it is.
 */
#include "leap_detail/yahoo/failure_text.hpp"

#include <nlohmann/json.hpp>

#include "leap_common/log_text.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"

namespace leap::yahoo {
namespace {

// The service's own words, cleaned and cut so that a message stays readable.
constexpr std::size_t kLongestServiceText = 200;

}  // namespace

std::string transport_failure(const Exchange& exchange, std::chrono::milliseconds waited) {
  switch (exchange.error) {
    case TransportError::timeout:
      return messages::no_answer_in_time(waited);
    case TransportError::connect:
      return messages::could_not_connect(exchange.detail);
    case TransportError::broken:
      return messages::connection_broke_off(exchange.detail);
    case TransportError::unreadable:
      return messages::unreadable_answer(exchange.detail);
    // Naming these two instead of using a default lets a compiler warn when a new kind of error
    // has no case here.
    case TransportError::none:
    case TransportError::other:
      break;
  }
  return messages::request_failed(exchange.detail);
}

std::string refused(const HttpAnswer& answer) {
  std::string reason = "HTTP " + std::to_string(answer.status);
  nlohmann::json document;
  try {
    document = parse_answer(answer.body);
  } catch (const std::exception&) {
    // Too deep to read: the status alone says it.
  }
  // After a failed parse the document is null or discarded, find gives nullptr, and the reason
  // stays at the status, such as "HTTP 401".
  if (const auto* description = find(document, {"finance", "error", "description"});
      description && description->is_string()) {
    reason += ": " + service_text(description->get<std::string>());
  }
  return messages::refused_access(reason);
}

std::string service_error(std::string_view description) {
  return messages::service_error(service_text(description));
}

std::string service_text(std::string_view text) {
  return printable_log_text(text, kLongestServiceText);
}

}  // namespace leap::yahoo
