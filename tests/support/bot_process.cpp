/*
 * Starts the bot through RunningProgram and takes its endpoint from the URL in the first line it
 * prints.
 */
#include "bot_process.hpp"

#include <stdexcept>

namespace leap_bot::testing {

BotProcess::BotProcess(const std::string& program,
                       const std::map<std::string, std::string>& environment)
    : process_({program, {}, environment}) {
  const std::string& line = process_.first_line();
  const auto at = line.find("http://");
  if (at == std::string::npos) {
    // Read before the throw, because destroying process_ removes the file that holds this text.
    const std::string log = process_.err();
    process_.stop();
    throw std::runtime_error("leap-bot did not start: '" + line + "' " + log);
  }
  endpoint_ = line.substr(at);
}

std::string BotProcess::base() const {
  return endpoint_.substr(0, endpoint_.rfind('/'));
}

}  // namespace leap_bot::testing
