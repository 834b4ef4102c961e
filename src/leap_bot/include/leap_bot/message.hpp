#ifndef LEAP_BOT_MESSAGE_HPP
#define LEAP_BOT_MESSAGE_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace leap_bot {

struct Attachment {
  std::string filename;
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

// One chat message as the bot sends it; every message goes out with allowed_mentions
// {"parse": []}, so no text in it can ping anyone.
struct OutgoingMessage {
  std::string content;
  std::optional<Attachment> attachment;
};

// The messages that answer one command, in order.
using Answer = std::vector<OutgoingMessage>;

}  // namespace leap_bot

#endif  // LEAP_BOT_MESSAGE_HPP
