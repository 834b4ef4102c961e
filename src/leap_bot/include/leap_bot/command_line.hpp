#ifndef LEAP_BOT_COMMAND_LINE_HPP
#define LEAP_BOT_COMMAND_LINE_HPP

#include <string>
#include <variant>
#include <vector>

#include "leap_bot/config.hpp"

namespace leap_bot {

struct ShowHelp {};
// What to do: serve, or register the commands (for every server, or for the guild given).
struct Invocation {
  Mode mode = Mode::serve;
  std::string guild;  // decimal digits, or empty
};
struct CommandLineError {
  std::string problem;
};
using CommandLine = std::variant<ShowHelp, Invocation, CommandLineError>;

// leap-bot [serve] | leap-bot register [--guild ID]; --help or -h anywhere asks for the help.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace leap_bot

#endif  // LEAP_BOT_COMMAND_LINE_HPP
