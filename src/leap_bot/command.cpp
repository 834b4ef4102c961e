/*
 * Reads a slash-command interaction into a typed request, or into a usage text for the person who
 * typed it, and gives each request a text key. read_command picks the branch by command name; both
 * branches run symbol_problem first, and the code after it relies on the symbol then being a
 * non-blank string. request_key takes the same request types apart again, normalizing the symbol
 * only at that point.
 */
#include "leap_bot/command.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <leap/leap.hpp>
#include <optional>

namespace leap_bot {
namespace {

constexpr const char* kLeapForm =
    "Use `/leap symbol` for the LEAP listing, or `/leap symbol strike expiration [contracts]` "
    "to evaluate one call (expiration as YYYY-MM-DD).";

constexpr const char* kCompareForm = "Use `/leap-compare symbol`.";

// Null stands both for an absent option and for one of another type, so a mistyped symbol or
// expiration is answered as a missing one.
const std::string* string_value(const OptionValue* option) {
  return option ? std::get_if<std::string>(&option->value) : nullptr;
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  // Blank text has to return here, before the arithmetic on positions below. For " NVDA " first is
  // 1 and last is 4, so 4 characters are kept.
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// What is wrong with the symbol option, if anything; `form` says how the command is used.
std::optional<UsageError> symbol_problem(const OptionValue* option, std::string_view form) {
  const auto* symbol = string_value(option);
  // The too_long flag is enough to refuse, whatever the value holds, and length is tested before
  // absence.
  if ((option && option->too_long) || (symbol && symbol_too_long(*symbol))) {
    return UsageError{"The symbol is too long: " + std::to_string(MAX_SYMBOL_LENGTH) +
                      " characters at most. " + std::string(form)};
  }
  if (!symbol || trimmed(*symbol).empty()) {
    return UsageError{"The symbol is missing. " + std::string(form)};
  }
  return std::nullopt;
}

std::variant<CommandRequest, UsageError> read_leap(const Interaction& interaction) {
  const auto* symbol_option = find_option(interaction, "symbol");
  if (auto problem = symbol_problem(symbol_option, kLeapForm)) return *problem;
  const auto* symbol = string_value(symbol_option);
  const auto* strike_option = find_option(interaction, "strike");
  const auto* expiration = string_value(find_option(interaction, "expiration"));
  const auto* contracts_option = find_option(interaction, "contracts");
  const bool has_strike = strike_option != nullptr;
  // A blank expiration counts as not given, while a strike counts as given by its mere presence;
  // its type is checked further down.
  const bool has_expiration = expiration != nullptr && !trimmed(*expiration).empty();

  if (!has_strike && !has_expiration) {
    if (contracts_option) {
      return UsageError{"Contracts need a strike and an expiration. " + std::string(kLeapForm)};
    }
    return ListingRequest{*symbol};
  }
  if (!has_strike) return UsageError{"The strike is missing. " + std::string(kLeapForm)};
  if (!has_expiration) return UsageError{"The expiration is missing. " + std::string(kLeapForm)};

  EvaluationRequest request{*symbol, 0.0, trimmed(*expiration), 1};
  // A strike can arrive as either number type: 150 as an integer and 150.0 both end up as 150.0.
  if (const auto* number = std::get_if<double>(&strike_option->value)) {
    request.strike = *number;
  } else if (const auto* whole = std::get_if<std::int64_t>(&strike_option->value)) {
    request.strike = static_cast<double>(*whole);
  } else {
    return UsageError{"The strike must be a number. " + std::string(kLeapForm)};
  }
  if (contracts_option) {
    // The count is clamped while still 64 bits wide. Narrowed first, 4294967297 would become 1 and
    // pass for a valid count.
    const auto* count = std::get_if<std::int64_t>(&contracts_option->value);
    if (!count) return UsageError{"Contracts must be a whole number. " + std::string(kLeapForm)};
    // Out of range stays out of range, so that the library answers it with its own text.
    request.contracts = static_cast<int>(
        std::clamp<std::int64_t>(*count, leap::MIN_CONTRACTS - 1, leap::MAX_CONTRACTS + 1));
  }
  return request;
}

}  // namespace

std::variant<CommandRequest, UsageError> read_command(const Interaction& interaction) {
  if (interaction.command_name == "leap") return read_leap(interaction);
  if (interaction.command_name == "leap-compare") {
    const auto* symbol_option = find_option(interaction, "symbol");
    if (auto problem = symbol_problem(symbol_option, kCompareForm)) return *problem;
    // The dereference relies on symbol_problem having refused an absent or non-string option just
    // above.
    return ComparisonRequest{*string_value(symbol_option)};
  }
  return UsageError{"This command is not known here. Use `/leap` or `/leap-compare`."};
}

bool symbol_too_long(std::string_view symbol) {
  const std::string kept = trimmed(symbol);
  // Code points: every byte but UTF-8's continuation bytes starts one.
  const auto length = std::count_if(kept.begin(), kept.end(), [](char c) {
    // The top two bits of a continuation byte are 10. "é" is C3 A9: C3 is counted, A9 is not, so
    // the length is 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return static_cast<std::size_t>(length) > MAX_SYMBOL_LENGTH;
}

std::string symbol_key(std::string_view symbol) {
  return leap::normalize_symbol(symbol);
}

// Spellings that normalize to the same symbol share a key. A listing whose normalized symbol is
// NVDA gives "4:list4:NVDA"; the leading kind keeps it apart from a comparison of the same symbol.
std::string request_key(const CommandRequest& request) {
  // Each field with its length in front, so that no text typed into one field can make the key
  // of another request.
  std::string key;
  auto add = [&key](std::string_view field) {
    key += std::to_string(field.size());
    key += ':';
    key += field;
  };
  if (const auto* listing = std::get_if<ListingRequest>(&request)) {
    add("list");
    add(symbol_key(listing->symbol));
  } else if (const auto* comparison = std::get_if<ComparisonRequest>(&request)) {
    add("compare");
    add(symbol_key(comparison->symbol));
  } else {
    const auto& evaluation = std::get<EvaluationRequest>(request);
    char strike[40];
    // Seventeen significant digits tell any two different finite doubles apart, so distinct
    // strikes get distinct keys; the longest such text fits well within the buffer.
    std::snprintf(strike, sizeof strike, "%.17g", evaluation.strike);
    add("evaluate");
    add(symbol_key(evaluation.symbol));
    add(strike);
    add(evaluation.expiration);
    add(std::to_string(evaluation.contracts));
  }
  return key;
}

}  // namespace leap_bot
