/*
 * Turns the command line into exactly one Command, with a UsageError for the first problem met. A
 * single pass sorts the arguments into options and positionals; the number of positionals and the
 * flags then decide which form was meant, and the strike and contract count are read last. Nothing
 * is printed or looked up here, so the caller decides what to do with the outcome.
 */
#include "arguments.hpp"

#include <charconv>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "leap_common/numbers.hpp"
#include "terminal_text.hpp"

namespace leap_cli {
namespace {

// The whole text as a number, a leading "+" allowed; nothing else around it.
template <typename Number>
std::optional<Number> read_number(std::string_view text) {
  // std::from_chars accepts a minus sign but no plus, hence the removal by hand.
  if (text.starts_with('+')) text.remove_prefix(1);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so the end has to be compared: "12x"
  // stops after 12 and is refused. A value too large for the type is refused through the error
  // code. "inf" and "nan" do pass for a double, which is why the callers test for finite values.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

const char* const USAGE =
    "usage: leap-cli SYMBOL\n"
    "       leap-cli SYMBOL STRIKE YYYY-MM-DD [CONTRACTS] [--chart FILE]\n"
    "       leap-cli SYMBOL --compare\n"
    "options: --json (any form), --analysis (a contract),\n"
    "         --dividend-yield PCT (a contract or --compare)\n";

Command parse_arguments(std::span<const std::string> arguments) {
  std::vector<std::string> positional;
  std::optional<std::string> chart_file;
  std::optional<double> dividend_yield_pct;
  bool json = false;
  bool compare = false;
  bool analysis = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Help wins over whatever follows it, but a usage error found earlier in the list has already
    // returned.
    if (!options_ended && (argument == "--help" || argument == "-h")) return ShowHelp{};
    if (!options_ended && argument == "--") {
      // The "--" itself is dropped; from here on even arguments that begin with dashes are
      // positionals.
      options_ended = true;
    } else if (!options_ended && (argument == "--chart" || argument.starts_with("--chart="))) {
      if (chart_file) return UsageError{"--chart is given twice"};
      if (argument == "--chart") {
        if (i + 1 == arguments.size()) return UsageError{"--chart needs a FILE"};
        // Takes the next argument whatever it looks like and skips it in the loop: "--chart
        // --json" names a file "--json".
        chart_file = arguments[++i];
      } else {
        chart_file = argument.substr(std::string_view("--chart=").size());
      }
      // Catches both "--chart=" and an empty argument after "--chart". An empty name must not get
      // through, because EvaluateContract uses it to mean no chart.
      if (chart_file->empty()) return UsageError{"--chart needs a FILE"};
    } else if (!options_ended && argument == "--json") {
      json = true;
    } else if (!options_ended && argument == "--compare") {
      compare = true;
    } else if (!options_ended && argument == "--analysis") {
      analysis = true;
    } else if (!options_ended &&
               (argument == "--dividend-yield" || argument.starts_with("--dividend-yield="))) {
      if (dividend_yield_pct) return UsageError{"--dividend-yield is given twice"};
      std::string text;
      if (argument == "--dividend-yield") {
        if (i + 1 == arguments.size()) return UsageError{"--dividend-yield needs a PCT"};
        text = arguments[++i];
      } else {
        text = argument.substr(std::string_view("--dividend-yield=").size());
      }
      const auto pct = read_number<double>(text);
      // The finite test is needed for NaN, which would pass both range comparisons. Both 0 and the
      // maximum are allowed.
      if (!pct || !std::isfinite(*pct) || *pct < 0 || *pct > leap::MAX_DIVIDEND_YIELD_PCT) {
        return UsageError{"--dividend-yield must be a percentage from 0 to " +
                          leap::format_general(leap::MAX_DIVIDEND_YIELD_PCT) + ", not " +
                          quoted_argument(text)};
      }
      dividend_yield_pct = *pct;
    } else if (!options_ended && argument.starts_with("--")) {
      // Only a double dash marks an unknown option. An argument such as "-5" becomes a positional
      // and is judged there, for instance as a strike that is not positive.
      return UsageError{"unknown option " + quoted_argument(argument)};
    } else {
      positional.push_back(argument);
    }
  }

  // Percent becomes a fraction here, 1.5 to 0.015. The optional is kept because later checks must
  // tell a yield given as 0 from none at all.
  const double dividend_yield = dividend_yield_pct.value_or(0.0) / 100.0;
  if (positional.size() == 1) {
    if (chart_file) return UsageError{"--chart needs a contract to evaluate"};
    if (analysis) return UsageError{"--analysis needs a contract to evaluate"};
    if (compare) return CompareLeaps{positional[0], json, dividend_yield};
    // A plain listing has no analysis to use the yield, so even a yield of 0 is refused.
    if (dividend_yield_pct) return UsageError{"--dividend-yield needs a contract or --compare"};
    return ListReferences{positional[0], json};
  }
  // Without any positional this is passed over, so that the message below asks for the symbol
  // instead.
  if (compare && !positional.empty()) return UsageError{"--compare takes only a SYMBOL"};
  // Two positionals are refused as well: a strike needs its expiration.
  if (positional.size() != 3 && positional.size() != 4) {
    return UsageError{positional.empty() ? "a symbol is needed"
                                         : "expected 1, 3 or 4 arguments, got " +
                                               std::to_string(positional.size())};
  }

  // The values follow the member order of EvaluateContract. The strike of 0.0 is overwritten below
  // before the command is returned, and the count of 1 stands when no fourth argument is given.
  EvaluateContract evaluate{positional[0],           0.0,  positional[2], 1,
                            chart_file.value_or(""), json, analysis,      dividend_yield};
  const auto strike = read_number<double>(positional[1]);
  if (!strike || !std::isfinite(*strike) || *strike <= 0) {
    return UsageError{"STRIKE must be a positive number, not " + quoted_argument(positional[1])};
  }
  evaluate.strike = *strike;
  if (positional.size() == 4) {
    // Reading as int makes "2.5" fail, since parsing stops at the point and leaves text over.
    const auto contracts = read_number<int>(positional[3]);
    if (!contracts || *contracts < leap::MIN_CONTRACTS || *contracts > leap::MAX_CONTRACTS) {
      return UsageError{
          "CONTRACTS must be a whole number from " + std::to_string(leap::MIN_CONTRACTS) + " to " +
          std::to_string(leap::MAX_CONTRACTS) + ", not " + quoted_argument(positional[3])};
    }
    evaluate.contracts = *contracts;
  }
  return evaluate;
}

}  // namespace leap_cli
