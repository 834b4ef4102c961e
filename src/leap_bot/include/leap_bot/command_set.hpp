#ifndef LEAP_BOT_COMMAND_SET_HPP
#define LEAP_BOT_COMMAND_SET_HPP

#include <string>

namespace leap_bot {

// The JSON array of the application commands, as `leap-bot register` sends it: /leap and
// /leap-compare with their options.
std::string command_set_json();

}  // namespace leap_bot

#endif  // LEAP_BOT_COMMAND_SET_HPP
