#ifndef LEAP_BOT_RESPONSES_HPP
#define LEAP_BOT_RESPONSES_HPP

#include <string>
#include <utility>
#include <vector>

namespace leap_bot {

// The JSON bodies of the HTTP answer to an interaction.
std::string pong_response();
// "Thinking…": the messages follow through the webhook.
std::string deferred_response();
// A message now that only the user who asked sees.
std::string ephemeral_response(const std::string& text);
// Up to 25 choices of (name, value).
std::string autocomplete_response(const std::vector<std::pair<std::string, std::string>>& choices);

// The JSON of a webhook message (edit or follow-up); `attachment_name` lists the file sent as
// files[0] beside it.
std::string message_payload(const std::string& content, const std::string* attachment_name);

}  // namespace leap_bot

#endif  // LEAP_BOT_RESPONSES_HPP
