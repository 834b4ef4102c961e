#ifndef LEAP_BOT_INTERACTION_HPP
#define LEAP_BOT_INTERACTION_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace leap_bot {

enum class InteractionType {
  ping = 1,
  application_command = 2,
  message_component = 3,
  autocomplete = 4,
  modal_submit = 5,
};

// One option as typed: 3 STRING, 4 INTEGER, 10 NUMBER; anything else is kept as absent.
struct OptionValue {
  std::string name;
  std::variant<std::monostate, std::string, std::int64_t, double> value;
  bool focused = false;   // the option being typed, in an autocomplete
  bool too_long = false;  // a text too long to keep: given, but kept as absent
};

// The fields of a signed interaction that the bot reads. `token` is a secret (it lets anyone
// post as the application for this interaction): never log it.
struct Interaction {
  int type = 0;
  std::string id;
  std::string application_id;
  std::string token;
  std::string command_name;
  std::vector<OptionValue> options;
  std::string user_id;  // member.user.id in a server, user.id in a direct message
};

struct ParseError {
  std::string reason;  // for the log: says what was wrong, never quotes the token
};

// Reads the raw body of a request whose signature was verified. Bounded: only the fields above
// are kept, with their lengths checked; a token or id that could not be put into a URL path as it
// is, is refused.
std::variant<Interaction, ParseError> parse_interaction(std::string_view body);

// The option of that name, if it was given.
const OptionValue* find_option(const Interaction& interaction, std::string_view name);

}  // namespace leap_bot

#endif  // LEAP_BOT_INTERACTION_HPP
