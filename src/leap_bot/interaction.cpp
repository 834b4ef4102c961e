/*
 * Turns the raw JSON body of an interaction into an Interaction, or into a ParseError with a
 * readable reason. Parsing runs from the outside in: type, ids, token, user, then the command's
 * name and options. What a reply depends on (type, id, token) is checked strictly and ends the
 * parse when bad, while a malformed option is dropped or left without a value. The helpers return
 * empty strings or nullopt instead of throwing, so absent and wrongly typed fields look the same
 * to the code that follows.
 */
#include "leap_bot/interaction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "leap_bot/config.hpp"

namespace leap_bot {
namespace {

using nlohmann::json;

// Discord's tokens are a few hundred URL-safe characters; anything else is not one of theirs.
constexpr std::size_t kMaxTokenLength = 1000;
// The size limits count bytes, not characters, since they are compared with std::string::size().
constexpr std::size_t kMaxOptions = 25;
constexpr std::size_t kMaxNameLength = 32;
constexpr std::size_t kMaxStringValue = 6000;

// An empty text passes, so the caller tests for emptiness itself.
bool url_safe(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// A snowflake arrives as a string; a number is accepted too.
std::string snowflake(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return is_snowflake(text) ? text : std::string();
  }
  // Negative numbers and fractions are not unsigned integers to the JSON library, so they fall
  // through to the empty string, which means "no id" to the callers.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  return {};
}

std::string string_field(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// Returns nullopt only when there is no usable name. An option whose value is missing or of the
// wrong type is still returned, with `value` unset, so a later step can tell "given but unusable"
// from "not given".
std::optional<OptionValue> read_option(const json& option) {
  if (!option.is_object()) return std::nullopt;
  OptionValue read;
  read.name = string_field(option, "name");
  if (read.name.empty() || read.name.size() > kMaxNameLength) return std::nullopt;
  if (const auto focused = option.find("focused");
      focused != option.end() && focused->is_boolean()) {
    read.focused = focused->get<bool>();
  }
  const auto type = option.find("type");
  const auto value = option.find("value");
  if (type == option.end() || !type->is_number_integer() || value == option.end()) return read;
  switch (type->get<int>()) {
    case 3:
      if (!value->is_string()) break;
      if (value->get_ref<const std::string&>().size() <= kMaxStringValue) {
        read.value = value->get<std::string>();
      } else {
        // The text itself is not kept, only the fact that it was over the limit: 6000 bytes are
        // stored, 6001 set this flag.
        read.too_long = true;
      }
      break;
    case 4:
      // A value written 5.0 is a float to the JSON library, so it leaves an integer option unset.
      if (value->is_number_integer()) read.value = value->get<std::int64_t>();
      break;
    case 10:
      // is_number() takes integers too, so both 3 and 2.5 are read as doubles here.
      if (value->is_number() && std::isfinite(value->get<double>())) {
        read.value = value->get<double>();
      }
      break;
    default:
      break;
  }
  return read;
}

// In a server the user sits inside "member", in a direct message at the top level. Once
// member.user has an id, that one decides: if it is malformed the result is empty, and the
// top-level user is not tried.
std::string user_of(const json& root) {
  if (const auto member = root.find("member"); member != root.end() && member->is_object()) {
    if (const auto user = member->find("user"); user != member->end() && user->is_object()) {
      if (const auto id = user->find("id"); id != user->end()) return snowflake(*id);
    }
  }
  if (const auto user = root.find("user"); user != root.end() && user->is_object()) {
    if (const auto id = user->find("id"); id != user->end()) return snowflake(*id);
  }
  return {};
}

}  // namespace

std::variant<Interaction, ParseError> parse_interaction(std::string_view body) {
  // With exceptions off, bad JSON gives a discarded value, which has to be tested before anything
  // else is asked of `root`.
  const json root = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return ParseError{"the body is not JSON"};
  if (!root.is_object()) return ParseError{"the body is not a JSON object"};

  Interaction interaction;
  const auto type = root.find("type");
  if (type == root.end() || !type->is_number_integer()) {
    return ParseError{"the interaction has no type"};
  }
  // Read as 64 bits and range-checked before narrowing: 4294967297 cut to 32 bits first would pass
  // as type 1.
  const auto type_number = type->get<std::int64_t>();
  if (type_number < 1 || type_number > 5) return ParseError{"unknown interaction type"};
  interaction.type = static_cast<int>(type_number);

  if (const auto id = root.find("id"); id != root.end()) interaction.id = snowflake(*id);
  if (const auto app = root.find("application_id"); app != root.end()) {
    interaction.application_id = snowflake(*app);
  }
  // A ping needs no token, so it leaves before the checks below; its id may be empty.
  if (interaction.type == static_cast<int>(InteractionType::ping)) return interaction;

  interaction.token = string_field(root, "token");
  if (interaction.token.empty() || interaction.token.size() > kMaxTokenLength ||
      !url_safe(interaction.token)) {
    return ParseError{"the interaction's token is missing or malformed"};
  }
  if (interaction.id.empty()) return ParseError{"the interaction has no id"};
  interaction.user_id = user_of(root);

  const auto data = root.find("data");
  // Not an error: the caller gets an empty command name and no options.
  if (data == root.end() || !data->is_object()) return interaction;
  interaction.command_name = string_field(*data, "name");
  if (interaction.command_name.size() > kMaxNameLength) {
    return ParseError{"the command name is too long"};
  }
  if (const auto options = data->find("options"); options != data->end() && options->is_array()) {
    for (const auto& option : *options) {
      // Options past the limit are ignored without failing the command. Those read_option rejected
      // do not count towards it.
      if (interaction.options.size() == kMaxOptions) break;
      if (auto read = read_option(option)) interaction.options.push_back(std::move(*read));
    }
  }
  return interaction;
}

// With duplicate names the first one wins. The pointer leads into interaction.options, so it is
// valid only while that interaction lives and its options are not changed.
const OptionValue* find_option(const Interaction& interaction, std::string_view name) {
  const auto found =
      std::find_if(interaction.options.begin(), interaction.options.end(),
                   [name](const OptionValue& option) { return option.name == name; });
  return found == interaction.options.end() ? nullptr : &*found;
}

}  // namespace leap_bot
