#ifndef LEAP_CLI_TERMINAL_TEXT_HPP
#define LEAP_CLI_TERMINAL_TEXT_HPP

#include <string>
#include <string_view>

namespace leap_cli {

// A result text for the terminal: wherever the symbol the user typed appears in it, its control
// characters, line and direction marks are written as escapes ("\x1b"), as the log writes them
// on standard error. The rest of the text is the core's own and stays as it is.
std::string with_printable_symbol(std::string text, std::string_view symbol);

// An argument as a usage error quotes it: escaped the same way, and at most about a hundred
// characters of it.
std::string quoted_argument(std::string_view argument);

}  // namespace leap_cli

#endif  // LEAP_CLI_TERMINAL_TEXT_HPP
