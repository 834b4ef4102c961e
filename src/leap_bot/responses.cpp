#include "leap_bot/responses.hpp"

#include <nlohmann/json.hpp>

namespace leap_bot {
namespace {

using nlohmann::json;

constexpr int kPong = 1;
constexpr int kChannelMessage = 4;
constexpr int kDeferredChannelMessage = 5;
constexpr int kAutocompleteResult = 8;
constexpr int kEphemeral = 64;

json no_mentions() {
  return {{"parse", json::array()}};
}

// Texts reach the JSON as they are: a broken UTF-8 sequence is replaced, never a failure.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string pong_response() {
  return dump({{"type", kPong}});
}

std::string deferred_response() {
  return dump({{"type", kDeferredChannelMessage}});
}

std::string ephemeral_response(const std::string& text) {
  return dump(
      {{"type", kChannelMessage},
       {"data", {{"content", text}, {"flags", kEphemeral}, {"allowed_mentions", no_mentions()}}}});
}

std::string autocomplete_response(const std::vector<std::pair<std::string, std::string>>& choices) {
  json list = json::array();
  for (const auto& [name, value] : choices) {
    if (list.size() == 25) break;
    list.push_back({{"name", name}, {"value", value}});
  }
  return dump({{"type", kAutocompleteResult}, {"data", {{"choices", std::move(list)}}}});
}

std::string message_payload(const std::string& content, const std::string* attachment_name) {
  json payload = {{"content", content}, {"allowed_mentions", no_mentions()}};
  if (attachment_name) {
    payload["attachments"] = json::array({{{"id", 0}, {"filename", *attachment_name}}});
  } else {
    // An edit of @original keeps what it does not name: no leftover file.
    payload["attachments"] = json::array();
  }
  return dump(payload);
}

}  // namespace leap_bot
