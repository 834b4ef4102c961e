#include "arguments.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace leap_cli {
namespace {

constexpr int kMinContracts = 1;
constexpr int kMaxContracts = 500;

// The whole text as a number, a leading "+" allowed; nothing else around it.
template <typename Number>
std::optional<Number> read_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

const char* const USAGE =
    "usage: leap-cli SYMBOL\n"
    "       leap-cli SYMBOL STRIKE YYYY-MM-DD [CONTRACTS] [--chart FILE]\n";

Command parse_arguments(std::span<const std::string> arguments) {
  std::vector<std::string> positional;
  std::optional<std::string> chart_file;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && (argument == "--help" || argument == "-h")) return ShowHelp{};
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--chart" || argument.starts_with("--chart="))) {
      if (chart_file) return UsageError{"--chart is given twice"};
      if (argument == "--chart") {
        if (i + 1 == arguments.size()) return UsageError{"--chart needs a FILE"};
        chart_file = arguments[++i];
      } else {
        chart_file = argument.substr(std::string_view("--chart=").size());
      }
      if (chart_file->empty()) return UsageError{"--chart needs a FILE"};
    } else if (!options_ended && argument.starts_with("--")) {
      return UsageError{"unknown option '" + argument + "'"};
    } else {
      positional.push_back(argument);
    }
  }

  if (positional.size() == 1) {
    if (chart_file) return UsageError{"--chart needs a contract to evaluate"};
    return ListReferences{positional[0]};
  }
  if (positional.size() != 3 && positional.size() != 4) {
    return UsageError{positional.empty() ? "a symbol is needed"
                                         : "expected 1, 3 or 4 arguments, got " +
                                               std::to_string(positional.size())};
  }

  EvaluateContract evaluate{positional[0], 0.0, positional[2], 1, chart_file.value_or("")};
  const auto strike = read_number<double>(positional[1]);
  if (!strike || !std::isfinite(*strike) || *strike <= 0) {
    return UsageError{"STRIKE must be a positive number, not '" + positional[1] + "'"};
  }
  evaluate.strike = *strike;
  if (positional.size() == 4) {
    const auto contracts = read_number<int>(positional[3]);
    if (!contracts || *contracts < kMinContracts || *contracts > kMaxContracts) {
      return UsageError{"CONTRACTS must be a whole number from 1 to 500, not '" + positional[3] +
                        "'"};
    }
    evaluate.contracts = *contracts;
  }
  return evaluate;
}

}  // namespace leap_cli
