/*
 * Runs the comparison and lays its text out as messages: a message from the library goes out alone
 * and unfenced, otherwise the table comes first, then any quotes.
 */
#include "leap_bot/comparison_answer.hpp"

#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <leap/quote_text.hpp>

namespace leap_bot {

Answer answer_comparison(std::string_view symbol, std::stop_token stop) {
  leap::CompareOptions options;
  options.stop = std::move(stop);
  const auto comparison = leap::compare_leaps(symbol, options);
  const std::string text = leap::format_comparison(comparison);
  if (!comparison.message.empty()) return {{text, {}}};
  Answer answer;
  for (const auto& piece : leap::split_message(text)) {
    // Every piece gets its own fence, since a code block does not continue into the next message.
    answer.push_back({"```\n" + piece + "\n```", {}});
  }
  if (auto quotes = leap::quotes_text(comparison); !quotes.empty()) {
    for (auto& piece : leap::split_message(quotes)) answer.push_back({std::move(piece), {}});
  }
  return answer;
}

}  // namespace leap_bot
