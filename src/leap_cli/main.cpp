// leap-cli: the terminal front end. Lists the LEAP references of a symbol, or evaluates one
// long call, and prints the texts of the result.
#include <exception>
#include <fstream>
#include <iostream>
#include <leap/leap.hpp>
#include <leap_chart/leap_chart.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "arguments.hpp"

namespace {

constexpr const char* kHelp =
    "\n"
    "Without a strike: lists every LEAP expiration of SYMBOL (270 days or more) with its\n"
    "at-the-money call. With one: evaluates buying CONTRACTS (1 to 500, default 1) calls of\n"
    "that strike (per share) and expiration; --chart FILE also writes its profit/loss chart\n"
    "there as a PNG image.\n"
    "\n"
    "Market data comes from Yahoo Finance, or from the server named by LEAP_MARKET_DATA_URL.\n"
    "Exit status: 0 on success, 1 when the result is an error, 2 for a usage error.\n";

// Each text ends in a line feed; an empty line separates two texts.
void print_texts(const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) std::cout << '\n';
    std::cout << texts[i] << '\n';
  }
  std::cout.flush();
}

int report(const leap::LeapResult& result) {
  print_texts(leap::format_leap_result(result));
  return result.error.empty() ? 0 : 1;
}

// The chart of an evaluated contract; a result with an error has none to write.
int evaluate(const leap_cli::EvaluateContract& request) {
  const auto result =
      leap::evaluate_leap(request.symbol, request.strike, request.expiration, request.contracts);
  const int status = report(result);
  if (request.chart_file.empty() || !result.setup) return status;
  const auto png = leap_chart::build_profit_chart(*result.setup);
  std::ofstream file(request.chart_file, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) {
    std::cerr << "leap-cli: could not write the chart to '" << request.chart_file << "'\n";
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto command = leap_cli::parse_arguments(arguments);
  try {
    return std::visit(
        [](const auto& chosen) -> int {
          using Chosen = std::decay_t<decltype(chosen)>;
          if constexpr (std::is_same_v<Chosen, leap_cli::ShowHelp>) {
            std::cout << leap_cli::USAGE << kHelp;
            return 0;
          } else if constexpr (std::is_same_v<Chosen, leap_cli::UsageError>) {
            std::cerr << "leap-cli: " << chosen.problem << "\n" << leap_cli::USAGE;
            return 2;
          } else if constexpr (std::is_same_v<Chosen, leap_cli::ListReferences>) {
            return report(leap::list_leap_expirations(chosen.symbol));
          } else {
            return evaluate(chosen);
          }
        },
        command);
  } catch (const std::exception& e) {
    std::cerr << "leap-cli: " << e.what() << "\n";
    return 1;
  }
}
