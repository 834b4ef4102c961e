#ifndef LEAP_DETAIL_YAHOO_YAHOO_SERVICE_HPP
#define LEAP_DETAIL_YAHOO_YAHOO_SERVICE_HPP

#include <chrono>
#include <leap/yahoo.hpp>
#include <optional>
#include <string>
#include <vector>

#include "leap_detail/yahoo/curl_transport.hpp"
#include "leap_detail/yahoo/session_store.hpp"

namespace leap::yahoo {

// The service's request rules, shared by every feed of a client:
// - a connection failure, a time-out or a 5xx answer is tried once more on the next host;
// - a 429 answer is tried once more after its Retry-After (bounded), with the same session;
// - a 401 answer drops the session it was made with, and the request is made once more with
//   a fresh cookie and crumb;
// - no operation outlasts the total time-out, waits and handshake included.
class YahooService {
 public:
  explicit YahooService(YahooOptions options);

  using Deadline = std::chrono::steady_clock::time_point;

  // GET {api base}{path}?{query}; with `needs_session` the cookie is sent and the crumb added to
  // the query. Returns the answer of any status but 401, 429 and 5xx; throws FeedError for
  // those and for every transport failure. Ends by `deadline` too when one is given.
  HttpAnswer get(const std::string& path, const std::string& query, bool needs_session,
                 std::optional<Deadline> deadline = std::nullopt);

  static std::string escape(std::string_view text) { return CurlTransport::escape(text); }

 private:
  struct Operation;
  // `any_status`: every HTTP answer is the answer (the cookie page is an error page anyway).
  // With `form` the request is a POST of it.
  HttpAnswer send(CurlTransport::Lease& lease, Operation& operation,
                  const std::vector<std::string>& urls, const std::string& cookie,
                  bool any_status = false, const std::string* form = nullptr);
  Session handshake(CurlTransport::Lease& lease, Operation& operation);
  // The cookie from the cookie host, or nothing with the reason it gave none.
  std::string cookie_from_cookie_host(CurlTransport::Lease& lease, Operation& operation,
                                      std::string& failure);
  // The cookie the consent road ends with; FeedError when it ends without one.
  std::string cookie_from_consent(CurlTransport::Lease& lease, Operation& operation);
  std::vector<std::string> api_urls(const std::string& path_and_query) const;

  YahooOptions options_;
  CurlTransport transport_;
  SessionStore sessions_;
};

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_YAHOO_SERVICE_HPP
