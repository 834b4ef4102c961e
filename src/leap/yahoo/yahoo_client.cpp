/*
 * Serves prices, daily closes, expirations and call rows for one symbol by building a path and
 * query, sending them through a shared service and passing the answer to the JSON readers. A
 * client owns the service, and the feeds it opens share it. A feed also remembers what its options
 * answers told it: the epoch listed for a date and the state of the market. Reading the
 * expirations first therefore lets a later request for calls use the listed epoch. Settings come
 * from the caller or from the environment.
 */
#include <cerrno>
#include <cstdlib>
#include <leap/yahoo.hpp>
#include <map>
#include <string>

#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/yahoo_json.hpp"
#include "leap_detail/yahoo/yahoo_service.hpp"

namespace leap {

struct YahooFinanceClient::Shared {
  explicit Shared(YahooOptions options)
      : call_time_limit(options.call_time_limit), service(std::move(options)) {}
  // Members are initialised in the order they are declared, so the limit must stay above the
  // service: it is read before the options are moved away.
  std::chrono::milliseconds call_time_limit;
  yahoo::YahooService service;
};

namespace {

class YahooFeed final : public TickerFeed {
 public:
  YahooFeed(std::shared_ptr<yahoo::YahooService> service, std::string symbol,
            std::optional<yahoo::YahooService::Deadline> deadline)
      : service_(std::move(service)),
        symbol_(std::move(symbol)),
        escaped_symbol_(yahoo::YahooService::escape(symbol_)),
        deadline_(deadline) {}

  // Nothing when the chart lists no bars at all: such a symbol counts as unknown, which the
  // core then learns from the daily closes. A bar without a close (before the open) still
  // counts: the symbol trades and its last price stands.
  std::optional<double> fetch_last_price() override {
    const auto chart = read_chart("range=1d&interval=1d");
    if (!chart.lists_bars) return std::nullopt;
    return chart.price;
  }

  // The period is escaped because it becomes part of the query. Bars without a numeric close are
  // left out by the reader, so the list can be shorter than the chart.
  std::vector<DailyBar> fetch_daily_closes(std::string_view period) override {
    return read_chart("range=" + yahoo::YahooService::escape(period) +
                      "&interval=1d&includePrePost=false&events=div,splits")
        .bars;
  }

  std::vector<std::string> fetch_expirations() override {
    const auto chain = read_options("");
    std::vector<std::string> dates;
    for (const auto& expiration : chain.expirations) {
      // try_emplace keeps the first epoch of a date, across repeated calls too, while the returned
      // list still shows a date as often as it was listed.
      listed_epochs_.try_emplace(expiration.date, expiration.epoch);
      dates.push_back(expiration.date);
    }
    return dates;
  }

  // The chain is asked for by the epoch listed for that date (the first, when a date is listed
  // twice), or else by midnight UTC of the date.
  std::vector<ChainRow> fetch_calls(std::string_view expiration) override {
    std::optional<std::int64_t> epoch;
    if (const auto listed = listed_epochs_.find(expiration); listed != listed_epochs_.end()) {
      epoch = listed->second;
    } else {
      epoch = yahoo::utc_midnight_epoch(expiration);
    }
    // A text that is neither a listed date nor one that can be parsed ends here, before a request
    // is made.
    if (!epoch) {
      throw NotFoundError(messages::not_an_expiration_date(expiration));
    }
    return read_options("date=" + std::to_string(*epoch)).calls;
  }

  // The sibling uses the same service and deadline and gets copies of the epochs and the market
  // state. It can ask for calls without reading the expirations again, and later changes in one
  // feed do not reach the other.
  std::unique_ptr<TickerFeed> open_sibling() override {
    auto sibling = std::make_unique<YahooFeed>(service_, symbol_, deadline_);
    sibling->listed_epochs_ = listed_epochs_;
    sibling->market_state_ = market_state_;
    return sibling;
  }

  // Makes no request: it repeats what the latest options answer said, and holds nothing before the
  // first one. Chart answers do not change it.
  std::optional<std::string> market_state() override { return market_state_; }

 private:
  // Both readers call this first, so an empty symbol fails before a request is built.
  void require_symbol() const {
    if (symbol_.empty()) throw NotFoundError(std::string(messages::NO_SYMBOL_GIVEN));
  }

  yahoo::Chart read_chart(const std::string& query) {
    require_symbol();
    return yahoo::read_chart(
        service_->get("/v8/finance/chart/" + escaped_symbol_, query, false, deadline_), symbol_);
  }

  yahoo::OptionChain read_options(const std::string& query) {
    require_symbol();
    auto chain = yahoo::read_option_chain(
        service_->get("/v7/finance/options/" + escaped_symbol_, query, true, deadline_));
    // Replaced even when the new answer names no usable state, so an older state does not linger.
    market_state_ = chain.market_state;
    return chain;
  }

  std::shared_ptr<yahoo::YahooService> service_;
  std::string symbol_;
  // Computed from symbol_, so it must stay declared after it.
  std::string escaped_symbol_;
  std::optional<yahoo::YahooService::Deadline> deadline_;
  std::map<std::string, std::int64_t, std::less<>> listed_epochs_;
  std::optional<std::string> market_state_;
};

// A whole number of milliseconds above 0, or nothing.
std::optional<std::chrono::milliseconds> milliseconds_setting(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // The number must reach the end of the text: "1500" gives 1500 ms, while "500ms", "0" and "-5"
  // give nothing.
  if (errno != 0 || *end != '\0' || value <= 0) return std::nullopt;
  return std::chrono::milliseconds(value);
}

}  // namespace

// Points all the service's URLs at one base. Trailing slashes are cut first, so a base with or
// without them gives the same URLs; options not set here keep their defaults.
YahooOptions YahooOptions::for_base_url(std::string_view base_url) {
  std::string base(base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  YahooOptions options;
  options.api_base_urls = {base};
  options.cookie_url = base + "/";
  options.consent_url = base + "/consent";
  options.consent_collect_url = base + "/v2/collectConsent";
  options.consent_copy_url = base + "/copyConsent";
  return options;
}

YahooOptions YahooOptions::from_environment() {
  const char* base = std::getenv("LEAP_MARKET_DATA_URL");
  YahooOptions options = base && *base ? for_base_url(base) : YahooOptions{};
  // Applies whichever base was chosen; an unusable limit is ignored and the default stands.
  if (const auto limit = milliseconds_setting(std::getenv("LEAP_CALL_TIME_LIMIT_MS"))) {
    options.call_time_limit = *limit;
  }
  return options;
}

YahooFinanceClient::YahooFinanceClient() : YahooFinanceClient(YahooOptions::from_environment()) {}

YahooFinanceClient::YahooFinanceClient(YahooOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))) {}

YahooFinanceClient::~YahooFinanceClient() = default;

std::unique_ptr<TickerFeed> YahooFinanceClient::open_feed(std::string_view symbol) {
  // The feed keeps the whole shared state alive through its service.
  return std::make_unique<YahooFeed>(
      std::shared_ptr<yahoo::YahooService>(shared_, &shared_->service), std::string(symbol),
      std::nullopt);
}

// Differs from open_feed in the deadline alone, which goes with the feed's requests and on to its
// siblings.
std::unique_ptr<TickerFeed> YahooFinanceClient::open_feed_until(std::string_view symbol,
                                                                Deadline deadline) {
  return std::make_unique<YahooFeed>(
      std::shared_ptr<yahoo::YahooService>(shared_, &shared_->service), std::string(symbol),
      deadline);
}

std::chrono::milliseconds YahooFinanceClient::call_time_limit() const {
  return shared_->call_time_limit;
}

}  // namespace leap
