/*
 * Makes words typed by the user printable, either inside a finished result text or as a quoted
 * argument, with leap::printable_log_text doing the escaping.
 */
#include "terminal_text.hpp"

#include <limits>

#include "leap_common/log_text.hpp"

namespace leap_cli {
namespace {

constexpr std::size_t kLongestQuotedArgument = 100;

}  // namespace

std::string with_printable_symbol(std::string text, std::string_view symbol) {
  // An empty symbol would match at every position without moving the search forward, so the loop
  // below would not end.
  if (symbol.empty()) return text;
  const std::string printable =
      leap::printable_log_text(symbol, std::numeric_limits<std::size_t>::max());
  if (printable == symbol) return text;
  std::string out;
  std::size_t from = 0;
  for (auto at = text.find(symbol); at != std::string::npos; at = text.find(symbol, from)) {
    out.append(text, from, at - from);
    out += printable;
    // The search goes on in the original text after the match, so inserted escapes are not
    // searched again.
    from = at + symbol.size();
  }
  out.append(text, from);
  return out;
}

std::string quoted_argument(std::string_view argument) {
  return "'" + leap::printable_log_text(argument, kLongestQuotedArgument) + "'";
}

}  // namespace leap_cli
