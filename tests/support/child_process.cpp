/*
 * Starts programs with fork and execve and collects their output and status. run_program and
 * RunningProgram both build an ExecArguments, call start, close their copies of the child's ends
 * and reap the child through wait_exit. run_program reads both streams under one deadline, while
 * RunningProgram reads at most a first line and keeps standard error in a file. In RunningProgram
 * a positive pid_ means a child not yet reaped; reaping sets it to -1 and keeps the status.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace leap::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The words and environment as execve takes them, made before fork: the child of a threaded
// process may only make async-signal-safe calls.
class ExecArguments {
 public:
  explicit ExecArguments(const Command& command) {
    words_.push_back(command.program);
    words_.insert(words_.end(), command.arguments.begin(), command.arguments.end());
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      // Variables that the command sets are left out here and added below, so no name from it
      // appears twice.
      if (!command.environment.count(text.substr(0, text.find('=')))) entries_.push_back(text);
    }
    for (const auto& [name, value] : command.environment) entries_.push_back(name + "=" + value);
    // Pointers are taken once the strings are all in place: a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (auto& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (auto& entry : entries_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  const char* program() const { return words_[0].c_str(); }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> entries_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Starts the program with `out` and `err` (-1: the parent's) as its standard output and error
// and nothing on standard input; it gets SIGKILL when this thread's process ends.
pid_t start(const ExecArguments& exec, int out, int err) {
  // Taken before fork, so that the child can tell whether it already has a new parent.
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent ended before prctl
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0) ::_exit(127);
  // dup2 clears close-on-exec on the copy, so the standard streams survive execve while the
  // original descriptors close.
  if (out >= 0 && ::dup2(out, STDOUT_FILENO) < 0) ::_exit(127);
  if (err >= 0 && ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
  ::execve(exec.program(), exec.argv(), exec.envp());
  ::_exit(127);
}

std::array<int, 2> make_pipe() {
  std::array<int, 2> ends{};
  // Without O_CLOEXEC another child started meanwhile could inherit the write end, and the reader
  // would not see end of file until that child ended too.
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  return ends;
}

milliseconds left_until(Clock::time_point deadline) {
  // Rounded up, so that 0.4 ms left becomes 1 and not 0, which would end a poll too early.
  return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

int poll_timeout(Clock::time_point deadline) {
  return static_cast<int>(std::min<milliseconds::rep>(left_until(deadline).count(), 1 << 30));
}

// Waits for the child to end within `timeout`; true once it has (its status collected).
bool wait_exit(pid_t pid, milliseconds timeout, int& status) {
  // A pidfd becomes readable when the process ends, which lets poll apply the timeout; a negative
  // timeout waits without limit.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(timeout.count()));
    ::close(handle);
    if (ready <= 0) return false;
  }
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return true;
  }
  return true;
}

int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // SIGKILL, signal 9, gives 137 and SIGTERM, signal 15, gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

Finished run_program(const Command& command, milliseconds deadline) {
  const ExecArguments exec(command);
  const auto out = make_pipe();
  const auto err = make_pipe();
  const auto ends_at = Clock::now() + deadline;
  // The parent's copies of the write ends are closed right after this; while they stayed open, the
  // reads below would never meet end of file.
  const pid_t pid = start(exec, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return finished;
  }

  // Both pipes are polled together, since a child blocked on one full pipe would never finish the
  // other.
  std::array<pollfd, 2> open_ends = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> texts = {&finished.out, &finished.err};
  while (open_ends[0].fd >= 0 || open_ends[1].fd >= 0) {
    const int ready = ::poll(open_ends.data(), open_ends.size(), poll_timeout(ends_at));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      finished.timed_out = true;
      break;
    }
    for (std::size_t i = 0; i < open_ends.size(); ++i) {
      if (open_ends[i].fd < 0 || open_ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(open_ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(open_ends[i].fd);
        // poll skips negative descriptors, and the loop ends once both are -1.
        open_ends[i].fd = -1;
      }
    }
  }
  for (const auto& end : open_ends) {
    if (end.fd >= 0) ::close(end.fd);
  }

  int status = 0;
  // A child can close its output and run on, so its exit is awaited within what is left of the
  // same deadline.
  if (finished.timed_out || !wait_exit(pid, left_until(ends_at), status)) {
    finished.timed_out = true;
    ::kill(pid, SIGKILL);
    wait_exit(pid, milliseconds(-1), status);
  }
  finished.status = exit_status(status);
  return finished;
}

RunningProgram::RunningProgram(const Command& command, Options options) {
  const ExecArguments exec(command);
  int err_file = -1;
  if (!options.stderr_to_parent) {
    std::string path =
        (std::filesystem::temp_directory_path() / "leap-test-stderr-XXXXXX").string();
    // mkostemp replaces the X's in place, so the path is saved after the call.
    err_file = ::mkostemp(path.data(), O_CLOEXEC);
    if (err_file < 0) throw std::runtime_error("cannot make a file for standard error");
    err_path_ = path;
  }
  if (!options.reads_first_line) {
    pid_ = start(exec, -1, err_file);
    if (err_file >= 0) ::close(err_file);
    if (pid_ < 0) throw std::runtime_error("cannot start " + command.program);
    return;
  }
  const auto out = make_pipe();
  pid_ = start(exec, out[1], err_file);
  ::close(out[1]);
  if (err_file >= 0) ::close(err_file);
  out_ = out[0];
  if (pid_ < 0) throw std::runtime_error("cannot start " + command.program);

  const auto ends_at = Clock::now() + options.first_line_deadline;
  char c = 0;
  // Reads one byte at a time and stops at the newline, leaving later output in the pipe. On a
  // timeout, end of file or 1000 characters without a newline, c holds something else, which the
  // check below takes as failure.
  while (first_line_.size() < 1000) {
    pollfd ready{out_, POLLIN, 0};
    if (::poll(&ready, 1, poll_timeout(ends_at)) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') {
      break;
    }
    first_line_ += c;
  }
  if (c != '\n') {
    // Killed first, so that err() below has all the child wrote. The pipe and file are cleaned up
    // by hand because a constructor that throws gets no destructor call.
    kill();
    const std::string problem =
        command.program + " printed no first line: '" + first_line_ + "' " + err();
    ::close(out_);
    if (!err_path_.empty()) std::filesystem::remove(err_path_);
    throw std::runtime_error(problem);
  }
}

RunningProgram::~RunningProgram() {
  stop();
  if (out_ >= 0) ::close(out_);
  if (!err_path_.empty()) std::filesystem::remove(err_path_);
}

std::optional<int> RunningProgram::wait_for_exit(milliseconds timeout) {
  if (pid_ > 0) {
    int status = 0;
    if (!wait_exit(pid_, timeout, status)) return std::nullopt;
    status_ = exit_status(status);
    // A reaped pid may be given to another process, so it is forgotten here; later calls return
    // the stored status and send no signal.
    pid_ = -1;
  }
  return status_;
}

int RunningProgram::stop(milliseconds grace) {
  return end(SIGTERM, grace);
}

int RunningProgram::kill() {
  // The signal cannot be caught, so no grace is needed; end() then waits without limit for the
  // child to be gone.
  return end(SIGKILL, milliseconds::zero());
}

int RunningProgram::end(int signal, milliseconds grace) {
  if (pid_ > 0) {
    ::kill(pid_, signal);
    int status = 0;
    if (!wait_exit(pid_, grace, status)) {
      ::kill(pid_, SIGKILL);
      wait_exit(pid_, milliseconds(-1), status);
    }
    status_ = exit_status(status);
    pid_ = -1;
  }
  return status_;
}

std::string RunningProgram::err() const {
  return err_path_.empty() ? std::string() : read_text(err_path_);
}

long status_kb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon keeps a field from matching a longer name. stol skips the blanks and stops before
    // the unit, so "VmRSS:  1234 kB" gives 1234.
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

}  // namespace leap::testing
