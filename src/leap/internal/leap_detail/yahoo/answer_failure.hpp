#ifndef LEAP_DETAIL_YAHOO_ANSWER_FAILURE_HPP
#define LEAP_DETAIL_YAHOO_ANSWER_FAILURE_HPP

#include <optional>
#include <string>
#include <string_view>

#include "leap_detail/yahoo/curl_transport.hpp"

namespace leap::yahoo {

// The error an answer's JSON reports ({"error": {"code": ..., "description": ...}}).
struct ReportedError {
  std::string code;
  std::string description;
};

// The one place where an answer's HTTP status and reported error become a failure. Returns for
// a usable answer (200 without a reported error). Throws NotFoundError only for the chart's own
// JSON "Not Found" (`chart_symbol` names the chart's symbol; other endpoints pass none), since
// valid symbols get other 404s during outages; FeedError for every other reported error, a 401
// (refused even with a fresh session), a 429 (throttled) and any other status.
void raise_for_answer(const HttpAnswer& answer, const std::optional<ReportedError>& reported,
                      std::optional<std::string_view> chart_symbol = std::nullopt);

// 5xx: a fault of the host that another host or a second try may not share.
bool worth_another_try(long status);

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_ANSWER_FAILURE_HPP
