#ifndef LEAP_DETAIL_YAHOO_YAHOO_JSON_HPP
#define LEAP_DETAIL_YAHOO_YAHOO_JSON_HPP

#include <cstdint>
#include <initializer_list>
#include <leap/market_data.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leap_detail/yahoo/curl_transport.hpp"

// Reading the service's answers. Absent keys, nulls and values of the wrong type read as absent;
// a number that is not finite reads as absent too.
namespace leap::yahoo {

// The member at `path` of nested objects (an index step reads an array), or null.
const nlohmann::json* find(const nlohmann::json& root,
                           std::initializer_list<std::string_view> path);

// The answer as JSON, or a discarded value when it is not JSON. FeedError when it nests deeper
// than any answer of the service: the reader's time and memory grow with the depth.
nlohmann::json parse_answer(std::string_view body);

struct Chart {
  std::optional<double> price;  // meta.regularMarketPrice
  std::vector<DailyBar> bars;   // the bars that have a close, oldest first
  bool lists_bars = false;      // any bar at all, with or without a close
};

// A chart answer. NotFoundError for the chart's JSON "Not Found"; FeedError for any other
// error answer or an answer that is not a chart. A chart without bars is not an error.
Chart read_chart(const HttpAnswer& answer, std::string_view symbol);

struct Expiration {
  std::string date;  // "YYYY-MM-DD", the UTC date of the listed epoch
  std::int64_t epoch = 0;
};

struct OptionChain {
  std::vector<Expiration> expirations;  // as listed, duplicates kept
  std::vector<ChainRow> calls;          // of the first (only) chain in the answer
  // quote.marketState: a word of ASCII letters, as given; nothing for anything else.
  std::optional<std::string> market_state;
};

// An options answer. FeedError for every error answer; an unknown symbol (no result) reads as
// a symbol without options.
OptionChain read_option_chain(const HttpAnswer& answer);

// The crumb in a getcrumb answer's body, trailing line ends dropped, or nothing when the body is
// no crumb.
std::optional<std::string> valid_crumb(std::string_view body);

// The UTC calendar date of an epoch, or nothing when the value is no plausible date.
std::optional<std::string> utc_date_text(double epoch_seconds);
// Midnight UTC of a "YYYY-MM-DD" date, or nothing when the text is not a date.
std::optional<std::int64_t> utc_midnight_epoch(std::string_view date_text);

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_YAHOO_JSON_HPP
