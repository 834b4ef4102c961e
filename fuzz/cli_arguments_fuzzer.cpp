// leap-cli's argument parser on any list of arguments (split at NUL bytes): it always answers,
// and what it accepts is a positive finite strike with 1 to 500 contracts, as its help says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "arguments.hpp"
#include "fuzz_checks.hpp"

namespace {

using leap_fuzz::require;

void check(const leap_cli::Command& command) {
  std::visit(
      [](const auto& answer) {
        using Answer = std::decay_t<decltype(answer)>;
        if constexpr (std::is_same_v<Answer, leap_cli::EvaluateContract>) {
          require(std::isfinite(answer.strike) && answer.strike > 0, "a strike is positive");
          require(answer.contracts >= 1 && answer.contracts <= 500, "contracts from 1 to 500");
        } else if constexpr (std::is_same_v<Answer, leap_cli::UsageError>) {
          require(!answer.problem.empty(), "a usage error says what is wrong");
          // About a hundred characters of an argument, each at most a six-byte escape.
          require(answer.problem.size() < 1000, "a usage error quotes a short piece of it");
        }
      },
      command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) arguments.push_back(std::move(current));
  check(leap_cli::parse_arguments(arguments));
  return 0;
}
