#ifndef LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP
#define LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP

#include <chrono>
#include <string>
#include <string_view>

#include "leap_detail/yahoo/curl_transport.hpp"

// The texts of FeedError that depend on what came back: they pick and fill the texts of
// leap/messages.hpp, where the other failure texts are.
namespace leap::yahoo {

std::string transport_failure(const Exchange& exchange, std::chrono::milliseconds waited);
std::string refused(const HttpAnswer& answer);
std::string service_error(std::string_view description);
// Text the service wrote, cleaned of control characters and cut to a readable length.
std::string service_text(std::string_view text);

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_FAILURE_TEXT_HPP
