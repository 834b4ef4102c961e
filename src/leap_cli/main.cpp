// leap-cli: the terminal front end. Lists the LEAP references of a symbol, or evaluates one
// long call, and prints the texts of the result.
#include <exception>
#include <iostream>
#include <leap/leap.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "arguments.hpp"

namespace {

constexpr const char* kHelp =
    "\n"
    "Without a strike: lists every LEAP expiration of SYMBOL (270 days or more) with its\n"
    "at-the-money call. With one: evaluates buying CONTRACTS (1 to 500, default 1) calls of\n"
    "that strike (per share) and expiration.\n"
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
            return report(leap::evaluate_leap(chosen.symbol, chosen.strike, chosen.expiration,
                                              chosen.contracts));
          }
        },
        command);
  } catch (const std::exception& e) {
    std::cerr << "leap-cli: " << e.what() << "\n";
    return 1;
  }
}
