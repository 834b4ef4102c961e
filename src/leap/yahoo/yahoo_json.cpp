/*
 * Turns the service's answers into charts, option chains and crumbs, and converts between epoch
 * seconds and dates. A body is checked for depth, parsed without parser exceptions and then walked
 * with find, whose null for a missing step becomes an empty field further on. An answer that is
 * not JSON or lacks its main object raises an error, while one that has the object but no result
 * gives an empty chart or chain. Nothing is kept between calls.
 */
#include "leap_detail/yahoo/yahoo_json.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "leap_common/dates.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/answer_failure.hpp"
#include "leap_detail/yahoo/failure_text.hpp"

namespace leap::yahoo {
namespace {

using nlohmann::json;

// A crumb is about 11 characters; an error page, "Too Many Requests" or an empty body is not one.
constexpr std::size_t kLongestCrumb = 32;

// Epochs outside years 1970 to 9999 are no expiration or bar of this service.
constexpr double kLastPlausibleEpoch = 253402300799.0;

// Takes null so that the result of find can be passed straight in. A number sent as a string
// counts as none.
std::optional<double> number(const json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const double read = value->get<double>();
  if (!std::isfinite(read)) return std::nullopt;
  return read;
}

// A time of the service in epoch seconds; before 1970 or after 9999 it is none.
std::optional<double> epoch(const json* value) {
  const auto read = number(value);
  if (!read || !(*read >= 0.0 && *read <= kLastPlausibleEpoch)) return std::nullopt;
  return read;
}

std::string text_or(const json* value, std::string fallback) {
  return value && value->is_string() ? value->get<std::string>() : std::move(fallback);
}

// The service's answers nest under 10 levels.
constexpr int kDeepestAnswer = 64;

// True when the text opens more than `limit` arrays or objects at once. Strings are skipped, so
// brackets inside them do not count.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and an escaped backslash does not hide the quote after it.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Exactly `limit` levels still pass: with 64, the 65th bracket open at once returns true.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// An error member that is null or not an object counts as no error. When the description is
// missing the code takes its place, so {"code": "X"} gives X for both.
std::optional<ReportedError> reported_error(const json& owner) {
  const json* error = find(owner, {"error"});
  if (!error || !error->is_object()) return std::nullopt;
  std::string code = text_or(find(*error, {"code"}), "");
  std::string description = text_or(find(*error, {"description"}), code);
  return ReportedError{std::move(code), std::move(description)};
}

// The values are matched to the fields by position, so their order must follow the declaration of
// ChainRow. A missing or mistyped member leaves its field empty and the row is still kept.
ChainRow read_row(const json& row) {
  return ChainRow{number(find(row, {"strike"})),
                  number(find(row, {"bid"})),
                  number(find(row, {"ask"})),
                  number(find(row, {"lastPrice"})),
                  number(find(row, {"impliedVolatility"})),
                  number(find(row, {"openInterest"})),
                  number(find(row, {"volume"})),
                  epoch(find(row, {"lastTradeDate"}))};
}

// The service's words are short upper-case ones; anything else is no state of the market.
constexpr std::size_t kLongestMarketState = 16;

// Accepts 1 to 16 ASCII letters and returns them as sent, without changing their case.
std::optional<std::string> market_state(const json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  if (text.empty() || text.size() > kLongestMarketState) return std::nullopt;
  const bool letters = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (!letters) return std::nullopt;
  return text;
}

}  // namespace

// Follows the steps downwards: a step is a member name in an object and an index in an array, so
// {"result", "0"} reaches the first result. The pointer leads into root and is valid only while
// root lives unchanged. A member that is present but null gives a pointer to that null value, not
// a null pointer, so callers still check the type.
const json* find(const json& root, std::initializer_list<std::string_view> path) {
  const json* node = &root;
  for (const std::string_view step : path) {
    if (node->is_object()) {
      const auto member = node->find(step);
      if (member == node->end()) return nullptr;
      node = &*member;
    } else if (node->is_array() && !step.empty() &&
               std::all_of(step.begin(), step.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const auto index = std::stoul(std::string(step));
      if (index >= node->size()) return nullptr;
      node = &(*node)[index];
    } else {
      return nullptr;
    }
  }
  return node;
}

json parse_answer(std::string_view body) {
  if (nests_deeper_than(body, kDeepestAnswer)) {
    throw FeedError(messages::unreadable_answer("nested deeper than " +
                                                std::to_string(kDeepestAnswer) + " levels"));
  }
  // The last argument turns exceptions off: bad text gives a discarded value, which the caller
  // must test for.
  return json::parse(body, nullptr, false);
}

namespace {

// The members of an option chain answer that are read; a chain row carries some fifteen, and a
// chain may hold thousands of rows, so the others are dropped while parsing.
// Keep this list beside read_row and read_option_chain.
constexpr std::array<std::string_view, 19> kOptionChainKeys = {
    // the answer
    "optionChain", "result", "error", "code", "description", "finance", "expirationDates",
    "options", "quote", "marketState",
    // a call row
    "calls", "strike", "bid", "ask", "lastPrice", "impliedVolatility", "openInterest", "volume",
    "lastTradeDate"};

json parse_option_chain_answer(std::string_view body) {
  if (nests_deeper_than(body, kDeepestAnswer)) {
    throw FeedError(messages::unreadable_answer("nested deeper than " +
                                                std::to_string(kDeepestAnswer) + " levels"));
  }
  const json::parser_callback_t only_read_members = [](int, json::parse_event_t event,
                                                       json& parsed) {
    // Returning false for a key drops the member with everything under it. A name that is read
    // later but is not in the list would therefore look absent from the answer.
    if (event != json::parse_event_t::key) return true;
    const auto& key = parsed.get_ref<const std::string&>();
    return std::find(kOptionChainKeys.begin(), kOptionChainKeys.end(), key) !=
           kOptionChainKeys.end();
  };
  return json::parse(body, only_read_members, false);
}

}  // namespace

// Parses the body before judging the answer, so that an error the service describes in its JSON
// can be passed on together with the symbol.
Chart read_chart(const HttpAnswer& answer, std::string_view symbol) {
  const json document = parse_answer(answer.body);
  const json* chart = document.is_discarded() ? nullptr : find(document, {"chart"});
  if (!chart || !chart->is_object()) {
    // Without a chart object there is no reported error to pass on, so the answer is judged on its
    // own first; the error below is for one that gets through.
    raise_for_answer(answer, std::nullopt);
    throw FeedError(
        messages::unreadable_answer(document.is_discarded() ? "not JSON" : "no chart in it"));
  }
  raise_for_answer(answer, reported_error(*chart), symbol);

  Chart result;
  const json* first = find(*chart, {"result", "0"});
  if (!first) return result;
  result.price = number(find(*first, {"meta", "regularMarketPrice"}));
  const json* timestamps = find(*first, {"timestamp"});
  const json* closes = find(*first, {"indicators", "quote", "0", "close"});
  // Judged by the timestamps alone, so a chart whose closes are all null still lists bars, which
  // fetch_last_price relies on.
  result.lists_bars = timestamps && timestamps->is_array() && !timestamps->empty();
  if (!result.lists_bars || !closes || !closes->is_array()) return result;
  // Times and closes belong together by position, and the shorter list sets the count so that
  // neither is read past its end.
  const std::size_t count = std::min(timestamps->size(), closes->size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto close = number(&(*closes)[i]);
    // Closes of 10, null and 12 with three numeric times give two bars, 10 and 12.
    if (close && number(&(*timestamps)[i])) result.bars.push_back(DailyBar{close});
  }
  return result;
}

OptionChain read_option_chain(const HttpAnswer& answer) {
  // Unlike a chart, this answer is judged once before parsing and again below, when an error
  // reported in its JSON is known.
  raise_for_answer(answer, std::nullopt);
  const json document = parse_option_chain_answer(answer.body);
  if (document.is_discarded()) throw FeedError(messages::unreadable_answer("not JSON"));
  const json* chain = find(document, {"optionChain"});
  if (!chain || !chain->is_object())
    throw FeedError(messages::unreadable_answer("no option chain in it"));
  raise_for_answer(answer, reported_error(*chain));

  OptionChain result;
  const json* first = find(*chain, {"result", "0"});
  if (!first) return result;
  result.market_state = market_state(find(*first, {"quote", "marketState"}));
  if (const json* dates = find(*first, {"expirationDates"}); dates && dates->is_array()) {
    for (const json& listed : *dates) {
      const auto epoch = number(&listed);
      if (!epoch) continue;
      // Epochs outside the plausible range have no date and are skipped, so the cast below sees
      // only values that fit.
      if (auto date = utc_date_text(*epoch)) {
        result.expirations.push_back(
            {std::move(*date), static_cast<std::int64_t>(std::floor(*epoch))});
      }
    }
  }
  if (const json* calls = find(*first, {"options", "0", "calls"}); calls && calls->is_array()) {
    for (const json& row : *calls) {
      // An entry that is not an object is skipped and the remaining rows are still read.
      if (row.is_object()) result.calls.push_back(read_row(row));
    }
  }
  return result;
}

// Line ends after the crumb are cut before its length is checked; those inside it are refused.
std::optional<std::string> valid_crumb(std::string_view body) {
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  if (body.empty() || body.size() > kLongestCrumb) return std::nullopt;
  // Blanks, angle brackets, quotes and braces mark a message, a page or JSON. Bytes above 0x7F
  // fail whether char is signed or not: they are either negative or too large.
  const bool printable = std::all_of(body.begin(), body.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '{' && c != '}';
  });
  if (!printable) return std::nullopt;
  return std::string(body);
}

std::optional<std::string> utc_date_text(double epoch_seconds) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // cast to an integer.
  if (!(epoch_seconds >= 0.0 && epoch_seconds <= kLastPlausibleEpoch)) return std::nullopt;
  const std::chrono::sys_seconds instant{
      std::chrono::seconds{static_cast<std::int64_t>(std::floor(epoch_seconds))}};
  // Rounds down to the day: 86399.9 seconds is still 1970-01-01, and 86400 is 1970-01-02.
  return format_iso_date(Date{std::chrono::floor<std::chrono::days>(instant)});
}

// The way back for a date alone: 1970-01-02 gives 86400. The time of day of a listed epoch cannot
// be recovered from its date, which is why fetch_calls prefers the listed one.
std::optional<std::int64_t> utc_midnight_epoch(std::string_view date_text) {
  const auto date = parse_date(date_text);
  if (!date) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::sys_days{*date}.time_since_epoch())
      .count();
}

}  // namespace leap::yahoo
