#ifndef LEAP_TESTS_CHILD_PROCESS_HPP
#define LEAP_TESTS_CHILD_PROCESS_HPP

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace leap::testing {

// A program to start: its path, its arguments (without the program) and the variables set or
// replaced in the parent's environment.
struct Command {
  std::string program;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
};

// How a program ended. `status` is its exit code, 128 + the signal when a signal ended it, and
// -1 when it could not be started.
struct Finished {
  int status = -1;
  std::string out;
  std::string err;
  bool timed_out = false;  // killed at the deadline
};

// Runs `command` to its end, with standard input empty; past `deadline` it is killed, so that a
// hanging program fails its test instead of the whole run.
Finished run_program(const Command& command,
                     std::chrono::milliseconds deadline = std::chrono::seconds(60));

// A long-running program, such as a server that announces itself with its first line on
// standard output (its URL). The child dies with this process however it ends; it is stopped
// with SIGTERM, then SIGKILL if it outlives a grace period.
class RunningProgram {
 public:
  struct Options {
    bool reads_first_line = true;  // otherwise its standard output is the parent's
    std::chrono::milliseconds first_line_deadline = std::chrono::seconds(10);
    bool stderr_to_parent = false;  // otherwise kept, for err()
  };

  // Throws std::runtime_error when it cannot start or prints no line in time.
  explicit RunningProgram(const Command& command) : RunningProgram(command, Options{}) {}
  RunningProgram(const Command& command, Options options);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  const std::string& first_line() const { return first_line_; }
  pid_t pid() const { return pid_; }
  // Its status as in Finished once it has ended within `timeout`; nothing while it still runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  // Stops it, if running, and returns its status as in Finished.
  int stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
  // Ends it at once with SIGKILL, for a program whose clean stop the test does not wait for.
  int kill();
  std::string err() const;  // what it wrote to standard error so far

 private:
  int end(int signal, std::chrono::milliseconds grace);

  pid_t pid_ = -1;
  int status_ = -1;
  int out_ = -1;  // kept open, so that later lines do not meet a closed pipe
  std::string first_line_;
  std::string err_path_;
};

// kB of a field of /proc/PID/status (VmHWM: peak resident, VmRSS: resident now), -1 if absent.
long status_kb(pid_t pid, const std::string& field);

}  // namespace leap::testing

#endif  // LEAP_TESTS_CHILD_PROCESS_HPP
