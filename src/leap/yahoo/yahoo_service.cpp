#include "leap/yahoo/yahoo_service.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "leap/yahoo/failure_text.hpp"
#include "leap/yahoo/yahoo_json.hpp"

namespace leap::yahoo {
namespace {

using std::chrono::milliseconds;

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

bool worth_another_host(TransportError error) {
  return error == TransportError::connect || error == TransportError::timeout ||
         error == TransportError::broken;
}

}  // namespace

struct YahooService::Operation {
  using Clock = std::chrono::steady_clock;

  explicit Operation(const YahooOptions& options)
      : deadline(start + options.total_timeout), longest_exchange(options.total_timeout / 2) {}

  milliseconds elapsed() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }
  milliseconds remaining() const {
    return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  }
  // Half of the total for one exchange leaves the second host its chance.
  milliseconds next_timeout() const { return std::min(longest_exchange, remaining()); }

  Clock::time_point start = Clock::now();
  Clock::time_point deadline;
  milliseconds longest_exchange;
};

YahooService::YahooService(YahooOptions options)
    : options_(std::move(options)), transport_(options_.connect_timeout) {
  if (options_.api_base_urls.empty()) throw std::invalid_argument("no Yahoo Finance host given");
  for (auto& base : options_.api_base_urls) base = without_trailing_slashes(std::move(base));
}

std::vector<std::string> YahooService::api_urls(const std::string& path_and_query) const {
  std::vector<std::string> urls;
  for (const auto& base : options_.api_base_urls) urls.push_back(base + path_and_query);
  return urls;
}

HttpAnswer YahooService::send(CurlTransport::Lease& lease, Operation& operation,
                              const std::vector<std::string>& urls, const std::string& cookie,
                              bool any_status) {
  bool tried_other_host = false;
  bool waited_for_throttle = false;
  std::size_t host = 0;
  while (true) {
    if (operation.remaining() <= milliseconds::zero()) {
      throw FeedError(no_answer_in_time(operation.elapsed()));
    }
    const Exchange exchange =
        transport_.get(lease, urls[host % urls.size()], cookie, operation.next_timeout());
    const long status = exchange.answer.status;
    const bool failed = exchange.error != TransportError::none;
    if (!failed && any_status) return exchange.answer;

    if ((failed && worth_another_host(exchange.error)) || (!failed && status >= 500)) {
      if (!tried_other_host && operation.remaining() > milliseconds::zero()) {
        tried_other_host = true;
        ++host;
        continue;
      }
    }
    if (failed) throw FeedError(transport_failure(exchange, operation.elapsed()));
    if (status >= 500) throw FeedError(service_failure(status));

    if (status == 429) {
      if (waited_for_throttle) throw FeedError(throttled());
      const milliseconds asked = exchange.answer.retry_after
                                     ? milliseconds(*exchange.answer.retry_after)
                                     : options_.default_retry_wait;
      const milliseconds wait = std::min(asked, options_.max_retry_wait);
      if (wait >= operation.remaining()) throw FeedError(throttled());
      std::this_thread::sleep_for(wait);
      waited_for_throttle = true;
      continue;
    }
    return exchange.answer;
  }
}

Session YahooService::handshake(CurlTransport::Lease& lease, Operation& operation) {
  const HttpAnswer page = send(lease, operation, {options_.cookie_url}, "", true);
  std::string cookie;
  for (const auto& pair : page.cookies) cookie += (cookie.empty() ? "" : "; ") + pair;
  if (cookie.empty()) {
    if (page.status == 429) throw FeedError(throttled());
    throw FeedError(no_crumb("no session cookie came back, HTTP " + std::to_string(page.status)));
  }

  const HttpAnswer answer = send(lease, operation, api_urls("/v1/test/getcrumb"), cookie);
  if (answer.status != 200) {
    throw FeedError(no_crumb("HTTP " + std::to_string(answer.status)));
  }
  auto crumb = valid_crumb(answer.body);
  if (!crumb) throw FeedError(no_crumb("the answer was not a crumb"));
  return Session{std::move(cookie), std::move(*crumb)};
}

HttpAnswer YahooService::get(const std::string& path, const std::string& query,
                             bool needs_session) {
  Operation operation(options_);
  auto lease = transport_.lease();
  bool refreshed = false;
  while (true) {
    std::optional<Session> session;
    if (needs_session) {
      session = sessions_.get(
          operation.deadline, [&] { return handshake(lease, operation); },
          no_answer_in_time(options_.total_timeout));
    }
    std::string path_and_query = path;
    std::string full_query = query;
    if (session) full_query += (full_query.empty() ? "crumb=" : "&crumb=") + escape(session->crumb);
    if (!full_query.empty()) path_and_query += "?" + full_query;

    const HttpAnswer answer =
        send(lease, operation, api_urls(path_and_query), session ? session->cookie : "");
    if (answer.status != 401) return answer;
    // A refused session is never used again, neither by this request nor by any other.
    if (session) sessions_.invalidate(session->generation);
    if (refreshed) throw FeedError(refused(answer));
    refreshed = true;
    needs_session = true;
  }
}

}  // namespace leap::yahoo
