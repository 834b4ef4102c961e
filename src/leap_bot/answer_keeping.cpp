/*
 * Tells the answer cache how many bytes an answer takes and how long to keep it, with a separate
 * time for answers that report an outage.
 */
#include "leap_bot/answer_keeping.hpp"

#include <algorithm>
#include <leap/leap.hpp>

namespace leap_bot {

// Counts capacities, not sizes, since reserved but unused room takes memory too.
std::size_t answer_bytes(const Answer& answer) {
  std::size_t bytes = sizeof(Answer) + answer.capacity() * sizeof(OutgoingMessage);
  for (const auto& message : answer) {
    bytes += message.content.capacity();
    if (message.attachment) {
      bytes += message.attachment->filename.capacity() +
               message.attachment->content_type.capacity() + message.attachment->bytes.capacity();
    }
  }
  return bytes;
}

// One message with the text anywhere in it is enough. Bot::compute uses the same test to decide
// what other instances may receive.
bool is_outage(const Answer& answer) {
  // A call past its deadline is answered with the same text as a failing service.
  return std::any_of(answer.begin(), answer.end(), [](const OutgoingMessage& message) {
    return message.content.find(leap::DATA_UNAVAILABLE) != std::string::npos;
  });
}

Keeping<Answer> answer_keeping() {
  return {ANSWER_CACHE_BYTES, answer_bytes, [](const Answer& answer) {
            return is_outage(answer) ? Clock::Duration(OUTAGE_REUSE)
                                     : Clock::Duration(ANSWER_REUSE);
          }};
}

}  // namespace leap_bot
