// The interaction parser and the command reader on any body that passed the signature check:
// no crash, no hang, and what is kept stays within the bounds the webhook URL and the caches rely
// on.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_checks.hpp"
#include "leap_bot/command.hpp"
#include "leap_bot/interaction.hpp"

using leap_fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto parsed = leap_bot::parse_interaction(body);
  const auto* interaction = std::get_if<leap_bot::Interaction>(&parsed);
  if (!interaction) return 0;
  require(interaction->type >= 1 && interaction->type <= 5, "known interaction type");
  require(interaction->options.size() <= 25, "at most 25 options");
  if (interaction->type != 1) {
    require(!interaction->token.empty() && interaction->token.size() <= 1000, "token bounded");
    require(interaction->token.find_first_of("/?#%\\ ") == std::string::npos,
            "token cannot change a URL path");
    require(!interaction->id.empty(), "id present");
  }
  const auto read = leap_bot::read_command(*interaction);
  if (const auto* request = std::get_if<leap_bot::CommandRequest>(&read)) {
    require(!leap_bot::request_key(*request).empty(), "a request has a key");
  }
  return 0;
}
