#ifndef LEAP_BOT_COMMAND_HPP
#define LEAP_BOT_COMMAND_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "leap_bot/interaction.hpp"

namespace leap_bot {

// Longest symbol taken, in code points, white space around it aside: the commands' own limit
// (Discord refuses longer ones before they reach the bot), with room for any listed ticker.
inline constexpr std::size_t MAX_SYMBOL_LENGTH = 20;

// What a user asked for, with the arguments as the library takes them.
struct ListingRequest {
  std::string symbol;
};
struct EvaluationRequest {
  std::string symbol;
  double strike = 0.0;
  std::string expiration;
  int contracts = 1;
};
struct ComparisonRequest {
  std::string symbol;
};
// Answered at once, only to the user who asked (ephemeral); nothing is asked of the market data.
struct UsageError {
  std::string text;
};

using CommandRequest = std::variant<ListingRequest, EvaluationRequest, ComparisonRequest>;

// "/leap" and "/leap-compare", with their options, into a request or a usage error.
std::variant<CommandRequest, UsageError> read_command(const Interaction& interaction);

// Requests with the same key have the same answer: the command and its arguments normalised as
// the library normalises them (symbols upper-cased and trimmed).
std::string request_key(const CommandRequest& request);

// Whether a symbol as typed is longer than MAX_SYMBOL_LENGTH.
bool symbol_too_long(std::string_view symbol);

// The symbol as the cache keys it: the library's own normalisation, so two texts share a key
// exactly when the library answers them alike.
std::string symbol_key(std::string_view symbol);

}  // namespace leap_bot

#endif  // LEAP_BOT_COMMAND_HPP
