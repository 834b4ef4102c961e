#ifndef LEAP_QUOTE_TEXT_HPP
#define LEAP_QUOTE_TEXT_HPP

// What the quotes behind a result do not support, said once beside the report: the "⚠️ QUOTES"
// text of the terminal and the chat.

#include <cstddef>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <leap/quote_quality.hpp>
#include <optional>
#include <string>
#include <vector>

namespace leap {

// One call a text speaks of.
struct QuotedCall {
  std::string expiration;  // "YYYY-MM-DD"
  double strike = 0.0;
  double premium = 0.0;  // the usable premium per share
  QuoteQuality quality;
};

// Whether the service's market state says the session is open; an unknown state says nothing.
bool market_open(const std::optional<std::string>& market_state);

// How many calls of a list the text names one by one; the rest are counted.
inline constexpr std::size_t QUOTE_TEXT_NAMED_CALLS = 5;

// The text for one evaluated call: the market state, where the premium came from and when,
// the chain's volatility against the solved one and the one the analysis and chart use. Empty
// when the quote is clean and the market open (or its state unknown).
std::string format_call_quotes(const std::optional<std::string>& market_state,
                               const QuotedCall& call);

// The text for a listing or a comparison: the market state, how many calls are concerned and
// why, and the first few by date and strike. Empty when there is nothing to say.
std::string format_list_quotes(const std::optional<std::string>& market_state,
                               const std::vector<QuotedCall>& calls);

// The quotes text of a result (its setup, or its listing) or of a comparison, as the terminal
// and the chat show it after the report; empty when there is nothing to say or no quote.
std::string quotes_text(const LeapResult& result);
std::string quotes_text(const LeapComparison& comparison);

}  // namespace leap

#endif  // LEAP_QUOTE_TEXT_HPP
