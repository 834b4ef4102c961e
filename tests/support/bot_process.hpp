#ifndef LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP
#define LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace leap_bot::testing {

// The real leap-bot as a child process, listening on a free loopback port with the given
// environment (beside the parent's); stopped with SIGTERM.
class BotProcess {
 public:
  BotProcess(const std::string& program, const std::map<std::string, std::string>& environment);
  ~BotProcess();
  BotProcess(const BotProcess&) = delete;
  BotProcess& operator=(const BotProcess&) = delete;

  const std::string& endpoint() const { return endpoint_; }  // http://127.0.0.1:PORT/interactions
  std::string base() const;                                  // http://127.0.0.1:PORT
  pid_t pid() const { return pid_; }
  // Stops it (if running) and returns its exit status.
  int stop();
  std::string log() const;  // what it wrote to standard error

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string endpoint_;
  std::string log_path_;
};

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end with `arguments` and the given environment (beside the parent's).
Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment);

}  // namespace leap_bot::testing

#endif  // LEAP_TESTS_SUPPORT_BOT_PROCESS_HPP
