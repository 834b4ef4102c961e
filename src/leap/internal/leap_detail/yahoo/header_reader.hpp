#ifndef LEAP_DETAIL_YAHOO_HEADER_READER_HPP
#define LEAP_DETAIL_YAHOO_HEADER_READER_HPP

#include <string_view>

#include "leap_detail/yahoo/curl_transport.hpp"

namespace leap::yahoo {

// Takes what the session needs from one header line of an answer, as libcurl hands it over
// (its CR LF included): the Location, and the "name=value" of each Set-Cookie. A status line
// starts afresh, so that only the last answer's headers count (after a 100 Continue, say).
void read_header(std::string_view line, HttpAnswer& answer);

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_HEADER_READER_HPP
