/*
 * Fetches data from Yahoo Finance within one time budget per call. Requests go out through send,
 * which may switch hosts once, waits out one throttle and gives up at the deadline held in
 * Operation. get takes a session (a cookie and its crumb) from the shared store, which can run
 * handshake on the caller's own lease and Operation, so that a handshake spends the same budget as
 * the request it serves. After a 401, get invalidates the session and makes one more round.
 */
#include "leap_detail/yahoo/yahoo_service.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/answer_failure.hpp"
#include "leap_detail/yahoo/consent_form.hpp"
#include "leap_detail/yahoo/failure_text.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"

namespace leap::yahoo {
namespace {

using std::chrono::milliseconds;

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// How early a transport's time-out may end against our clock (its clock counts whole
// milliseconds).
constexpr std::chrono::milliseconds kLongestEarlyTimeout{10};

// These three errors concern the connection to one host. Any other transport error makes send fail
// at once, without trying the next host.
bool worth_another_host(TransportError error) {
  return error == TransportError::connect || error == TransportError::timeout ||
         error == TransportError::broken;
}

}  // namespace

struct YahooService::Operation {
  using Clock = std::chrono::steady_clock;

  // The earlier of the two limits wins. With a total of 8 s and a caller's deadline 3 s away the
  // call ends after 3 s; longest_exchange is still 4 s, but next_timeout cuts it to what remains.
  Operation(const YahooOptions& options, std::optional<Clock::time_point> call_deadline)
      : deadline(std::min(start + options.total_timeout,
                          call_deadline.value_or(Clock::time_point::max()))),
        longest_exchange(options.total_timeout / 2) {}

  milliseconds elapsed() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }
  // Rounded up, so that a time-out taken from it ends at the deadline, never just before.
  milliseconds remaining() const {
    return std::chrono::ceil<milliseconds>(deadline - Clock::now());
  }
  // Half of the total for one exchange leaves the second host its chance.
  milliseconds next_timeout() const { return std::min(longest_exchange, remaining()); }

  // Must stay declared before deadline: members are initialised in declaration order, and deadline
  // is computed from start.
  Clock::time_point start = Clock::now();
  Clock::time_point deadline;
  milliseconds longest_exchange;
};

YahooService::YahooService(YahooOptions options)
    : options_(std::move(options)), transport_(options_.connect_timeout) {
  // send picks a host with host % urls.size(), which would divide by zero on an empty list.
  if (options_.api_base_urls.empty()) throw std::invalid_argument("no Yahoo Finance host given");
  // Paths such as "/v1/test/getcrumb" bring their own slash, so a base ending in one would give a
  // double slash.
  for (auto& base : options_.api_base_urls) base = without_trailing_slashes(std::move(base));
}

// Keeps the configured order: send starts with the first host and moves to the second when that
// one fails.
std::vector<std::string> YahooService::api_urls(const std::string& path_and_query) const {
  std::vector<std::string> urls;
  for (const auto& base : options_.api_base_urls) urls.push_back(base + path_and_query);
  return urls;
}

// With any_status, whatever a host answers is returned as it is, 429 and server errors included,
// and the caller judges it; only transport failures are then retried. Without it, send also
// retries on status. A list with a single url is tried again at that same url, because the index
// wraps round. Failures leave as FeedError.
HttpAnswer YahooService::send(CurlTransport::Lease& lease, Operation& operation,
                              const std::vector<std::string>& urls, const std::string& cookie,
                              bool any_status, const std::string* form) {
  bool tried_other_host = false;
  bool waited_for_throttle = false;
  std::size_t host = 0;
  while (true) {
    if (operation.remaining() <= milliseconds::zero()) {
      throw FeedError(messages::no_answer_in_time(operation.elapsed()));
    }
    const milliseconds timeout = operation.next_timeout();
    // True when the exchange may use up the whole budget. With a total of 10 s an exchange gets 5
    // s at most: 7 s before the deadline this is false, 3 s before it true. The clock has moved on
    // since the time-out was computed, hence >= and not ==.
    const bool given_the_rest = timeout >= operation.remaining();
    const Exchange exchange =
        transport_.get(lease, urls[host % urls.size()], cookie, timeout, form);
    const long status = exchange.answer.status;
    const bool failed = exchange.error != TransportError::none;
    if (!failed && any_status) return exchange.answer;

    // An exchange that timed out with all the time left has used it up, even when the clock's
    // rounding leaves a millisecond: another host could not answer in it.
    const bool out_of_time = given_the_rest && exchange.error == TransportError::timeout;
    if (out_of_time) {
      // The transport's clock may end a time-out a hair before ours: the call ends at its
      // deadline, so that what comes after sees it passed rather than a moment still to use.
      const auto left = operation.deadline - Operation::Clock::now();
      if (left > Operation::Clock::duration::zero() && left < kLongestEarlyTimeout) {
        std::this_thread::sleep_for(left);
      }
    }
    if ((failed && worth_another_host(exchange.error)) || (!failed && worth_another_try(status))) {
      if (!tried_other_host && !out_of_time && operation.remaining() > milliseconds::zero()) {
        tried_other_host = true;
        // The index is not reset, so a retry after a throttle wait stays on the host that
        // answered.
        ++host;
        continue;
      }
    }
    if (failed) throw FeedError(transport_failure(exchange, operation.elapsed()));
    if (worth_another_try(status)) raise_for_answer(exchange.answer, std::nullopt);

    if (status == 429) {
      if (waited_for_throttle) raise_for_answer(exchange.answer, std::nullopt);
      // The service's own wait is preferred but capped: asked for 30 s with a cap of 5 s, the
      // retry comes after 5 s. When the wait would reach the deadline the call fails now instead
      // of sleeping for nothing.
      const milliseconds asked = exchange.answer.retry_after
                                     ? milliseconds(*exchange.answer.retry_after)
                                     : options_.default_retry_wait;
      const milliseconds wait = std::min(asked, options_.max_retry_wait);
      if (wait >= operation.remaining()) throw FeedError(messages::throttled());
      std::this_thread::sleep_for(wait);
      waited_for_throttle = true;
      continue;
    }
    return exchange.answer;
  }
}

// Returns an empty string and sets failure when there is no cookie, which lets handshake go on to
// the consent road. The page's status is otherwise ignored: an error page that sets cookies is
// good enough.
std::string YahooService::cookie_from_cookie_host(CurlTransport::Lease& lease, Operation& operation,
                                                  std::string& failure) {
  HttpAnswer page;
  try {
    page = send(lease, operation, {options_.cookie_url}, "", true);
  } catch (const FeedError& e) {
    failure = e.what();
    return {};
  }
  std::string cookie;
  for (const auto& pair : page.cookies) cookie += (cookie.empty() ? "" : "; ") + pair;
  // Throttling is not cured by another road: the service wants fewer requests.
  if (cookie.empty() && page.status == 429) throw FeedError(messages::throttled());
  if (cookie.empty()) failure = "no session cookie came back, HTTP " + std::to_string(page.status);
  return cookie;
}

// Walks to the consent page, posts its form, then calls the copy address. The jar gathers the
// cookies of each step and sends them with the next, since the later steps build on the earlier
// ones. Any step that fails throws, and handshake joins that text to the cookie host's failure.
std::string YahooService::cookie_from_consent(CurlTransport::Lease& lease, Operation& operation) {
  constexpr int kMostRedirects = 5;
  CookieJar jar;
  std::string url = options_.consent_url;
  HttpAnswer page;
  for (int hop = 0;; ++hop) {
    page = send(lease, operation, {url}, jar.header(), true);
    jar.add(page.cookies);
    // A redirect status without a location ends the walk too, and the page is then searched for
    // the form like any other.
    if (page.status < 300 || page.status >= 400 || page.location.empty()) break;
    // Hops count from 0, so up to six pages are fetched: five redirects are followed and a sixth
    // throws.
    if (hop == kMostRedirects) throw FeedError("too many redirects");
    auto next = resolve_location(url, page.location);
    if (!next) throw FeedError("a redirect away from the service");
    url = std::move(*next);
  }
  const auto csrf_token = input_value(page.body, "csrfToken");
  const auto session_id = input_value(page.body, "sessionId");
  if (!csrf_token || !session_id) {
    throw FeedError("no consent form in it, HTTP " + std::to_string(page.status));
  }
  // The values come out of a web page and may hold characters with a meaning in a query or form,
  // so they are escaped in both places.
  const std::string query = "?sessionId=" + escape(*session_id);
  const std::string form =
      "agree=agree&agree=agree&consentUUID=default&sessionId=" + escape(*session_id) +
      "&csrfToken=" + escape(*csrf_token) +
      "&originalDoneUrl=" + escape("https://finance.yahoo.com/") + "&namespace=yahoo";
  const HttpAnswer agreed =
      send(lease, operation, {options_.consent_collect_url + query}, jar.header(), true, &form);
  jar.add(agreed.cookies);
  // Anything below 400 passes, a redirect included; whether consent really gave a session is
  // decided by the cookies below.
  if (agreed.status >= 400) {
    throw FeedError("the consent was refused, HTTP " + std::to_string(agreed.status));
  }
  const HttpAnswer copied =
      send(lease, operation, {options_.consent_copy_url + query}, jar.header(), true);
  jar.add(copied.cookies);
  // Either cookie will do, and it may have come from any step, not just the last.
  if (!jar.has("A3") && !jar.has("A1")) {
    throw FeedError("no session cookie came back, HTTP " + std::to_string(copied.status));
  }
  return jar.header();
}

// The crumb is requested with the cookie just obtained, and both are stored as one Session so that
// they are later sent together. A throttled cookie host throws straight through, because that call
// stands outside the try block.
Session YahooService::handshake(CurlTransport::Lease& lease, Operation& operation) {
  std::string cookie_host_failure;
  std::string cookie = cookie_from_cookie_host(lease, operation, cookie_host_failure);
  // Ad-blocking DNS filters block the cookie host, and visitors in the EU get a consent page
  // in place of the cookie: the consent road gives the same session.
  if (cookie.empty()) {
    try {
      cookie = cookie_from_consent(lease, operation);
    } catch (const FeedError& e) {
      throw FeedError(messages::no_session(cookie_host_failure, e.what()));
    }
  }

  const HttpAnswer answer = send(lease, operation, api_urls("/v1/test/getcrumb"), cookie);
  if (answer.status != 200) {
    throw FeedError(messages::no_crumb("HTTP " + std::to_string(answer.status)));
  }
  auto crumb = valid_crumb(answer.body);
  if (!crumb) throw FeedError(messages::no_crumb("the answer was not a crumb"));
  return Session{std::move(cookie), std::move(*crumb)};
}

// Returns whatever status send lets through, except 401, so callers must still check it. The
// single Operation covers both rounds, including waiting for a session: the second round gets only
// the time left over.
HttpAnswer YahooService::get(const std::string& path, const std::string& query, bool needs_session,
                             std::optional<Deadline> deadline) {
  Operation operation(options_, deadline);
  auto lease = transport_.lease();
  bool refreshed = false;
  while (true) {
    std::optional<Session> session;
    if (needs_session) {
      session = sessions_.get(
          operation.deadline, [&] { return handshake(lease, operation); },
          messages::no_answer_in_time(options_.total_timeout));
    }
    std::string path_and_query = path;
    std::string full_query = query;
    // The crumb joins the query: "a=1" becomes "a=1&crumb=...", and an empty query becomes
    // "crumb=..." alone.
    if (session) full_query += (full_query.empty() ? "crumb=" : "&crumb=") + escape(session->crumb);
    if (!full_query.empty()) path_and_query += "?" + full_query;

    const HttpAnswer answer =
        send(lease, operation, api_urls(path_and_query), session ? session->cookie : "");
    if (answer.status != 401) return answer;
    // A refused session is never used again, neither by this request nor by any other.
    if (session) sessions_.invalidate(session->generation);
    // A second 401 is reported rather than retried, which keeps the loop to two rounds.
    if (refreshed) raise_for_answer(answer, std::nullopt);
    refreshed = true;
    // A request that began without a session makes its second round with one, as the 401 shows
    // that it is needed.
    needs_session = true;
  }
}

}  // namespace leap::yahoo
