/*
 * Builds the JSON text that describes both slash commands and their options. The names here have
 * to match those read_command and read_leap look up, or a given option would be treated as absent.
 */
#include "leap_bot/command_set.hpp"

#include <leap/leap.hpp>
#include <nlohmann/json.hpp>

#include "leap_bot/command.hpp"

namespace leap_bot {
namespace {

using nlohmann::json;

constexpr int kSubcommandChatInput = 1;
constexpr int kString = 3;
constexpr int kInteger = 4;
constexpr int kNumber = 10;

// Shared by both commands, so their symbol limits cannot drift apart; the maximum is the same
// constant symbol_too_long checks.
json symbol_option() {
  return {{"type", kString},  {"name", "symbol"}, {"description", "Ticker symbol, such as NVDA"},
          {"required", true}, {"min_length", 1},  {"max_length", MAX_SYMBOL_LENGTH}};
}

}  // namespace

std::string command_set_json() {
  // Strike and expiration are each optional because a plain listing needs neither. The rule that
  // one requires the other is not expressed here: read_leap enforces it.
  json leap_command = {
      {"name", "leap"},
      {"type", kSubcommandChatInput},
      {"description", "LEAP listing of a symbol, or one long call evaluated with its profit chart"},
      {"options", json::array({symbol_option(),
                               {{"type", kNumber},
                                {"name", "strike"},
                                {"description", "Strike price per share (with an expiration)"},
                                {"required", false},
                                {"min_value", 0.01}},
                               {{"type", kString},
                                {"name", "expiration"},
                                {"description", "Expiration date, YYYY-MM-DD (with a strike)"},
                                {"required", false},
                                {"autocomplete", true}},
                               {{"type", kInteger},
                                {"name", "contracts"},
                                {"description", "Number of contracts (default 1)"},
                                {"required", false},
                                {"min_value", leap::MIN_CONTRACTS},
                                {"max_value", leap::MAX_CONTRACTS}}})}};
  // json::array keeps the one-element list an array; bare braces around a single json value may
  // merely copy that value.
  json compare_command = {
      {"name", "leap-compare"},
      {"type", kSubcommandChatInput},
      {"description", "Every LEAP call near the money of a symbol, side by side"},
      {"options", json::array({symbol_option()})}};
  return json::array({leap_command, compare_command}).dump(2);
}

}  // namespace leap_bot
