#ifndef LEAP_BOT_ANSWERS_HPP
#define LEAP_BOT_ANSWERS_HPP

#include <leap/leap.hpp>
#include <stop_token>

#include "leap_bot/command.hpp"
#include "leap_bot/message.hpp"

namespace leap_bot {

// The messages of a result: the texts of format_leap_result in order, and with the first of an
// evaluated setup its profit chart as {SYMBOL}-leap-profit-chart.png.
Answer answer_of_result(const leap::LeapResult& result);

// Asks the library (and so the market data) and turns what it says into messages. Blocks; may be
// called from any thread. A comparison asks for nothing more once `stop` is requested.
Answer answer_request(const CommandRequest& request, std::stop_token stop = {});

}  // namespace leap_bot

#endif  // LEAP_BOT_ANSWERS_HPP
