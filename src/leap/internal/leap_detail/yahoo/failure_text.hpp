#ifndef LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP
#define LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP

#include <chrono>
#include <string>
#include <string_view>

#include "leap_detail/yahoo/curl_transport.hpp"

// The texts of FeedError: they reach the logs and the "Data error" box, so they say in plain
// words what went wrong, with the technical detail in parentheses.
namespace leap::yahoo {

std::string no_answer_in_time(std::chrono::milliseconds waited);
std::string transport_failure(const Exchange& exchange, std::chrono::milliseconds waited);
std::string service_failure(long status);
std::string throttled();
std::string refused(const HttpAnswer& answer);
std::string no_crumb(std::string_view why);
std::string unreadable_answer(std::string_view why);
std::string service_error(std::string_view description);
// Neither the cookie host nor the consent road gave a session.
std::string no_session(std::string_view cookie_host, std::string_view consent);
// Text the service wrote, cleaned of control characters and cut to a readable length.
std::string service_text(std::string_view text);

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP
