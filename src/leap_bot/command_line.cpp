/*
 * Turns the program's arguments into a help request, an invocation or an error text. Help wins
 * wherever it stands; otherwise next marks the first argument not consumed, and anything left
 * there is an error.
 */
#include "leap_bot/command_line.hpp"

namespace leap_bot {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--help" || argument == "-h") return ShowHelp{};
  }
  Invocation invocation;
  std::size_t next = 0;
  if (!arguments.empty() && arguments[0] == "serve") {
    next = 1;
  } else if (!arguments.empty() && arguments[0] == "register") {
    invocation.mode = Mode::register_commands;
    next = 1;
    // A --guild without a value is not consumed, so it is reported as unexpected.
    if (arguments.size() >= 3 && arguments[1] == "--guild") {
      invocation.guild = arguments[2];
      next = 3;
      if (!is_snowflake(invocation.guild)) {
        return CommandLineError{"--guild takes the server's id: decimal digits"};
      }
    }
  }
  if (next < arguments.size()) {
    return CommandLineError{"unexpected argument '" + arguments[next] + "'"};
  }
  return invocation;
}

}  // namespace leap_bot
