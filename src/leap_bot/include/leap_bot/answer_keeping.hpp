#ifndef LEAP_BOT_ANSWER_KEEPING_HPP
#define LEAP_BOT_ANSWER_KEEPING_HPP

#include <cstddef>

#include "leap_bot/message.hpp"
#include "leap_bot/shared_answers.hpp"

namespace leap_bot {

// Finished answers kept at most. An answer with its chart is about 200 kB, so this keeps the last
// hundred or so for whoever asks the same again within the minute, and leaves the rest of the
// bot's 100 MB to the work in flight (charts being drawn take up to 60 MB): a flood of distinct
// setups then costs no more than this.
inline constexpr std::size_t ANSWER_CACHE_BYTES = 24 * 1024 * 1024;

// What an answer holds in memory: its texts and attachments.
std::size_t answer_bytes(const Answer& answer);

// Whether the answer says the market data was unavailable or did not answer in time.
bool is_outage(const Answer& answer);

// How the bot keeps its answers: within ANSWER_CACHE_BYTES, outages for OUTAGE_REUSE only.
Keeping<Answer> answer_keeping();

}  // namespace leap_bot

#endif  // LEAP_BOT_ANSWER_KEEPING_HPP
