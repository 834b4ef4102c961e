#ifndef LEAP_LEAP_HPP
#define LEAP_LEAP_HPP

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <leap/market_data.hpp>
#include <leap/quote_quality.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leap {

// An expiration counts as a LEAP from this many days to expiry.
inline constexpr int MIN_LEAP_DTE = 270;
constexpr bool is_leap(int dte) {
  return dte >= MIN_LEAP_DTE;
}
// How many expirations below MIN_LEAP_DTE are offered ahead of the LEAPs.
inline constexpr int ADDITIONAL_NEARER_EXPIRATIONS = 5;
// Stock-price gains, in percent over the current price, at which profits at expiry are computed.
inline constexpr std::array<int, 4> TARGET_GAINS = {10, 20, 30, 50};
// The contract counts evaluate_leap accepts, and the shares one contract covers.
inline constexpr int MIN_CONTRACTS = 1;
inline constexpr int MAX_CONTRACTS = 500;
inline constexpr int SHARES_PER_CONTRACT = 100;

// The disclaimer every report, comparison, chart and window carries.
inline constexpr std::string_view EDUCATIONAL_NOTE =
    "Educational only. Not a trade recommendation.";

inline constexpr std::string_view TICKER_NOT_FOUND =
    "Ticker not found. Check the symbol and try again.";
inline constexpr std::string_view DATA_UNAVAILABLE =
    "Options data unavailable right now. Try again in a few minutes.";

// Money is in US dollars. Prices (strike, premium, bid, ask, target_price, current_price,
// breakeven) are per share; costs and profits are for the whole position
// (x SHARES_PER_CONTRACT x contracts).
// Implied volatility is in percent with one decimal. Expirations are "YYYY-MM-DD" texts.

// One price point of a setup.
struct PriceTarget {
  int gain = 0;               // percent
  double target_price = 0.0;  // per share, rounded to cents
  double profit = 0.0;        // whole position at expiry, rounded to cents; negative for a loss
};

// One fully evaluated long-call position.
struct LeapSetup {
  std::string symbol;
  double current_price = 0.0;
  std::string expiration;
  int dte = 0;               // days from today's local date to expiry
  double strike = 0.0;       // the listed strike, unrounded
  double premium = 0.0;      // usable premium per share, rounded to cents
  double bid = 0.0;          // unrounded, 0 when absent
  double ask = 0.0;          // unrounded, 0 when absent
  double implied_vol = 0.0;  // percent, one decimal
  int contracts = 0;
  double total_cost = 0.0;
  double breakeven = 0.0;                   // per share at expiry
  double intrinsic_value = 0.0;             // whole position if exercised now
  double time_value = 0.0;                  // total_cost - intrinsic_value; may be negative
  double cost_pct = 0.0;                    // premium as percent of the stock price, one decimal
  std::vector<PriceTarget> target_profits;  // one per TARGET_GAINS entry
  std::vector<PriceTarget> profitable_scenarios;  // 10, 25 and 50 % above breakeven
  // How tradable the chosen call is: contracts open and traded today (absent when the service
  // gives no usable figure), and ask - bid as percent of the premium (absent unless both are
  // above 0).
  std::optional<std::int64_t> open_interest;
  std::optional<std::int64_t> volume;
  std::optional<double> spread_pct;
  // "YYYY-MM-DD": the local date `dte` counts from, read once by evaluate_leap. Empty in a setup
  // made by hand; the chart then counts from the day it is drawn.
  std::string as_of;
  // When the chosen call last traded, in epoch seconds; absent when the service gives no usable
  // time.
  std::optional<std::int64_t> last_trade_time;
  // How far the quote can be trusted, and the volatility the model prices the call at; absent
  // in a setup made by hand, which the model prices at implied_vol.
  std::optional<QuoteQuality> quality;
};

// The call nearest the money at one LEAP expiration.
struct LeapReference {
  std::string expiration;
  int dte = 0;
  double strike = 0.0;
  double premium = 0.0;
  double bid = 0.0;
  double ask = 0.0;
  double implied_vol = 0.0;
  std::optional<std::int64_t> last_trade_time;  // as in LeapSetup
  std::optional<QuoteQuality> quality;          // as in LeapSetup
};

// One call of an expiration's chain with a usable price.
struct CallChoice {
  double strike = 0.0;
  double premium = 0.0;
  double bid = 0.0;
  double ask = 0.0;
  double implied_vol = 0.0;
  std::optional<std::int64_t> open_interest;  // as in LeapSetup
  std::optional<std::int64_t> volume;
  std::optional<double> spread_pct;
  std::optional<std::int64_t> last_trade_time;
  // The chain's implied volatility as served, a fraction; absent when it gave none.
  std::optional<double> chain_volatility;
};

// The quality of a call of the chain query, for a caller that knows the stock price and the
// days to expiry (get_call_choices reads neither).
QuoteQuality choice_quality(const CallChoice& call, const QuoteContext& context);

// The call nearest the money: the index of the first call whose strike is nearest `price`.
// `strike_of(call)` gives a call's strike or none; calls without one are passed over. None when
// no call has a strike. The listing's reference and the desktop's first selection both use it.
template <typename Calls, typename StrikeOf>
std::optional<std::size_t> nearest_the_money(const Calls& calls, double price, StrikeOf strike_of) {
  std::optional<std::size_t> best;
  double best_distance = 0.0;
  std::size_t index = 0;
  for (const auto& call : calls) {
    if (const std::optional<double> strike = strike_of(call)) {
      const double distance = std::abs(*strike - price);
      if (!best || distance < best_distance) {
        best = index;
        best_distance = distance;
      }
    }
    ++index;
  }
  return best;
}

// The outcome of evaluate_leap or list_leap_expirations: exactly one of a non-empty error,
// a setup, or references.
struct LeapResult {
  std::string symbol;
  double current_price = 0.0;
  std::optional<LeapSetup> setup;
  std::optional<std::vector<LeapReference>> references;
  std::string error;
  // The market's state as the service last gave it in this call (see TickerFeed::market_state).
  std::optional<std::string> market_state;
};

// Price, the offered (expiration, DTE) pairs in date order, and a message (empty on success).
struct ExpirationsAnswer {
  double price = 0.0;
  std::vector<std::pair<std::string, int>> expirations;
  std::string message;
  std::optional<std::string> market_state;  // as in LeapResult
};

// The usable calls of one expiration by strike, and a message (empty on success).
struct CallChoicesAnswer {
  std::vector<CallChoice> choices;
  std::string message;
  std::optional<std::string> market_state;  // as in LeapResult
};

// Every entry point normalises the symbol (Unicode upper case, then white space trimmed), reads
// today's local date once, blocks while it asks the market data, and answers data problems as
// values. They may be called from any thread.
ExpirationsAnswer get_leap_expirations(std::string_view symbol);
CallChoicesAnswer get_call_choices(std::string_view symbol, std::string_view expiration);
LeapResult evaluate_leap(std::string_view symbol, double strike, std::string_view expiration,
                         int contracts = 1);
LeapResult list_leap_expirations(std::string_view symbol);

// A ticker as every entry point uses it: full Unicode upper-casing (so "ß" becomes "SS"), then
// Unicode white space removed at both ends. Front ends show what the core will load.
std::string normalize_symbol(std::string_view symbol);

// The texts a front end shows for a result: one text, or several for a long listing.
std::vector<std::string> format_leap_result(const LeapResult& result);

// A long text as chat messages of at most `limit` code points each (by default the limit the
// listing is split at), cut only at line ends; a single line longer than the limit is cut within
// it. The line feed at a cut is dropped: where no line was cut within, joining the pieces with
// line feeds gives the text.
std::vector<std::string> split_message(std::string_view text, std::size_t limit = 1950);

}  // namespace leap

#endif  // LEAP_LEAP_HPP
