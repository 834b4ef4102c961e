#ifndef LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP
#define LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP

#include <chrono>
#include <map>
#include <string>

#include "child_process.hpp"

namespace leap_bot::testing {

// The real leap-bot as a child process, listening on a free loopback port with the given
// environment (beside the parent's); stopped with SIGTERM.
class BotProcess {
 public:
  BotProcess(const std::string& program, const std::map<std::string, std::string>& environment);

  const std::string& endpoint() const { return endpoint_; }  // http://127.0.0.1:PORT/interactions
  std::string base() const;                                  // http://127.0.0.1:PORT
  pid_t pid() const { return process_.pid(); }
  // Stops it (if running) and returns its exit status; SIGKILL once `grace` has passed.
  int stop(std::chrono::milliseconds grace = std::chrono::seconds(10)) {
    return process_.stop(grace);
  }
  std::string log() const { return process_.err(); }  // what it wrote to standard error

 private:
  leap::testing::RunningProgram process_;
  std::string endpoint_;
};

}  // namespace leap_bot::testing

#endif  // LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP
