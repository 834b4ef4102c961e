#ifndef LEAP_CLI_ARGUMENTS_HPP
#define LEAP_CLI_ARGUMENTS_HPP

#include <span>
#include <string>
#include <variant>

namespace leap_cli {

struct ShowHelp {};

// leap-cli SYMBOL [--json]
struct ListReferences {
  std::string symbol;
  bool json = false;  // one JSON object instead of the texts
};

// leap-cli SYMBOL STRIKE YYYY-MM-DD [CONTRACTS] [--chart FILE] [--analysis] [--json]
//         [--dividend-yield PCT]
struct EvaluateContract {
  std::string symbol;
  double strike = 0.0;     // per share, > 0
  std::string expiration;  // as typed; the core checks its form
  int contracts = 1;       // leap::MIN_CONTRACTS to leap::MAX_CONTRACTS
  std::string chart_file;  // where to write the profit chart as PNG; empty: no chart
  bool json = false;
  bool analysis = false;        // the analysis block after the report
  double dividend_yield = 0.0;  // fraction, for the analysis
};

// leap-cli SYMBOL --compare [--json] [--dividend-yield PCT]
struct CompareLeaps {
  std::string symbol;
  bool json = false;
  double dividend_yield = 0.0;  // fraction
};

struct UsageError {
  std::string problem;
};

using Command = std::variant<ShowHelp, ListReferences, EvaluateContract, CompareLeaps, UsageError>;

// The arguments after the program name.
Command parse_arguments(std::span<const std::string> arguments);

extern const char* const USAGE;

}  // namespace leap_cli

#endif  // LEAP_CLI_ARGUMENTS_HPP
