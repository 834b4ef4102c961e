#ifndef LEAP_QUOTE_QUALITY_HPP
#define LEAP_QUOTE_QUALITY_HPP

// How far a call's quote can be trusted: whether it is live, where its premium came from and
// when, and which volatility the model may price it at. One rule for every front end.

#include <chrono>
#include <cstdint>
#include <leap/market_data.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leap {

enum class QuoteFlag : unsigned {
  no_live_quote = 1u << 0,       // bid or ask 0 or absent, or a crossed quote
  crossed_quote = 1u << 1,       // bid > ask > 0
  last_trade_premium = 1u << 2,  // the premium is the last trade's price
  iv_unusable = 1u << 3,         // the chain's volatility is absent, implausible or a placeholder
  below_intrinsic = 1u << 4,     // no volatility gives a premium this low
  iv_disagrees = 1u << 5,        // live quote, usable chain IV, solved IV more than 5 points away
};

// The chain's volatility and the solved one may differ by this many points before a live quote
// says the chain's is stale.
inline constexpr double IV_DISAGREEMENT_POINTS = 5.0;

struct QuoteQuality {
  bool live_quote = false;
  std::string premium_source;              // "mid", "bid", "ask", "last"; empty: no premium
  std::optional<std::string> last_trade;   // "YYYY-MM-DD" in New York
  std::optional<int> last_trade_age_days;  // from the day the DTE counts from
  double chain_iv = 0.0;                   // percent, one decimal: the record's implied_vol
  std::optional<double> solved_iv;         // percent, unrounded, from the usable premium
  std::optional<double> model_iv;          // percent: the chain's when usable, else the solved one
  std::optional<std::string> model_iv_source;  // "chain" or "solved"
  unsigned flags = 0;

  bool has(QuoteFlag flag) const { return (flags & static_cast<unsigned>(flag)) != 0; }
  bool clean() const { return flags == 0; }
};

// The names of the set flags ("no_live_quote", ...), in the order of QuoteFlag.
std::vector<std::string_view> flag_names(const QuoteQuality& quality);

// Whether the service's implied volatility (a fraction) is a market figure: present, from 1 %
// to below 500 %, and none of the placeholders the service fills quote-less rows with.
bool usable_chain_iv(std::optional<double> fraction);

// The calendar date in New York of a moment in epoch seconds; none for a moment no listed
// option can have traded at (before 1970 or after 2100, or not finite).
std::optional<std::string> new_york_date(double epoch_seconds);

struct QuoteContext {
  double stock_price = 0.0;           // per share
  int dte = 0;                        // days to expiry, counted from `today`
  std::chrono::year_month_day today;  // the day the DTE counts from
  double dividend_yield = 0.0;        // fraction, for the solved volatility
};

// The quality of one row of the chain as the service gave it.
QuoteQuality assess_quote(const ChainRow& row, const QuoteContext& context);

}  // namespace leap

#endif  // LEAP_QUOTE_QUALITY_HPP
