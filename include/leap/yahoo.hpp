#ifndef LEAP_YAHOO_HPP
#define LEAP_YAHOO_HPP

#include <chrono>
#include <leap/market_data.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace leap {

// Where and how patiently YahooFinanceClient asks. The defaults are the real service's values.
struct YahooOptions {
  // The API hosts in the order they are tried: a connection failure, a time-out or a 5xx answer
  // is retried once on the next one (on the same one when there is only one).
  std::vector<std::string> api_base_urls = {"https://query2.finance.yahoo.com",
                                            "https://query1.finance.yahoo.com"};
  // Answers with the session cookie; its status does not matter.
  std::string cookie_url = "https://fc.yahoo.com/";

  // The consent road to a session, taken when the cookie host cannot be reached or hands out
  // no cookie: the page with the consent form (redirects followed), where the form is sent,
  // and where the consent turns into the session cookie.
  std::string consent_url = "https://guce.yahoo.com/consent";
  std::string consent_collect_url = "https://consent.yahoo.com/v2/collectConsent";
  std::string consent_copy_url = "https://guce.yahoo.com/copyConsent";

  // One call of an entry point (all its requests) ends within this; see
  // MarketDataClient::call_time_limit.
  std::chrono::milliseconds call_time_limit = DEFAULT_CALL_TIME_LIMIT;
  std::chrono::milliseconds connect_timeout{10'000};
  // No operation of a feed (handshake, retries and waits included) takes longer than this; a
  // single exchange gets at most half of it, so that the second host still has its chance.
  std::chrono::milliseconds total_timeout{30'000};
  // A throttled request (HTTP 429) is retried once after its Retry-After, capped at this,
  // or after default_retry_wait when the answer names no delay.
  std::chrono::milliseconds max_retry_wait{3'000};
  std::chrono::milliseconds default_retry_wait{1'000};

  // Every request to one base URL, with the same paths: the cookie is GET {base}/, the consent
  // road {base}/consent, {base}/v2/collectConsent and {base}/copyConsent. For tests and offline
  // demos.
  static YahooOptions for_base_url(std::string_view base_url);
  // The defaults, or for_base_url(LEAP_MARKET_DATA_URL) when that variable is set;
  // LEAP_CALL_TIME_LIMIT_MS, when set to a whole number above 0, replaces call_time_limit
  // (for tests and demos of a slow service).
  static YahooOptions from_environment();
};

// The market data of Yahoo Finance over HTTPS (libcurl).
//
// Sessions: the cookie comes from cookie_url; where that host cannot be reached or answers
// without a cookie, from the consent road. Only when both fail is the failure reported.
//
// Failures: NotFoundError only when the chart answers its JSON "Not Found" (an unknown symbol)
// or for an empty symbol; FeedError with a message for people for everything else (no network,
// time-outs, throttling, refused sessions, service errors, unreadable answers). A chart without
// bars is not a failure: fetch_daily_closes returns no bars and fetch_last_price nothing, which
// the core reads as an unknown symbol. A bar whose close is null is left out; absent values are
// std::nullopt, never NaN.
//
// Thread-safe: feeds may be opened and used on several threads at once. The cookie and crumb
// session, the connections, DNS answers and TLS sessions are shared by every feed of a client,
// and only one session handshake runs at a time.
class YahooFinanceClient final : public MarketDataClient {
 public:
  YahooFinanceClient();  // YahooOptions::from_environment()
  explicit YahooFinanceClient(YahooOptions options);
  ~YahooFinanceClient() override;

  YahooFinanceClient(const YahooFinanceClient&) = delete;
  YahooFinanceClient& operator=(const YahooFinanceClient&) = delete;

  // Feeds may outlive the client that opened them. A feed opened without a deadline bounds
  // each request by total_timeout alone.
  std::unique_ptr<TickerFeed> open_feed(std::string_view symbol) override;
  std::unique_ptr<TickerFeed> open_feed_until(std::string_view symbol, Deadline deadline) override;
  std::chrono::milliseconds call_time_limit() const override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace leap

#endif  // LEAP_YAHOO_HPP
