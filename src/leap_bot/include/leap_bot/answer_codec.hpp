#ifndef LEAP_BOT_ANSWER_CODEC_HPP
#define LEAP_BOT_ANSWER_CODEC_HPP

#include <optional>
#include <string>
#include <string_view>

#include "leap_bot/message.hpp"

namespace leap_bot {

// An Answer as bytes, for another instance to send as it is: a version byte, then each message's
// text and attachment with little-endian 32-bit lengths.
std::string encode_answer(const Answer& answer);

// Nothing for bytes of another version, cut short or with bytes left over: the reader computes
// the answer itself rather than send half of one.
std::optional<Answer> decode_answer(std::string_view bytes);

}  // namespace leap_bot

#endif  // LEAP_BOT_ANSWER_CODEC_HPP
