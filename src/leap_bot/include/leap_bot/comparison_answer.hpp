#ifndef LEAP_BOT_COMPARISON_ANSWER_HPP
#define LEAP_BOT_COMPARISON_ANSWER_HPP

#include <stop_token>
#include <string_view>

#include "leap_bot/message.hpp"

namespace leap_bot {

// The comparison of `leap-cli --compare`, split at the listing's limit on line ends; each piece
// is put in a code block (a table is only readable in monospace), which keeps every message
// within the chat's 2,000 characters. An error is one plain message. Once `stop` is requested
// no further chain is asked for.
Answer answer_comparison(std::string_view symbol, std::stop_token stop = {});

}  // namespace leap_bot

#endif  // LEAP_BOT_COMPARISON_ANSWER_HPP
