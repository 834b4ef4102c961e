/*
 * Starts a program as a child process with a changed environment and learns its HTTP address from
 * the first line it prints. The constructor puts the child's stdout on a pipe and its stderr in a
 * log file of its own, and throws unless that line holds an address. stop() ends and reaps the
 * child, and the destructor runs it before removing the log.
 */
#include "bot_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace leap_bot::testing {
namespace {

// The first line the child prints, within a few seconds.
std::string first_line(int fd) {
  std::string line;
  char c = 0;
  while (line.size() < 1000) {
    pollfd ready{fd, POLLIN, 0};
    // The ten-second limit starts anew for each byte. A timeout, end of file or a newline ends the
    // loop, and what was read so far is returned.
    if (::poll(&ready, 1, 10000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

BotProcess::BotProcess(const std::string& program,
                       const std::map<std::string, std::string>& environment) {
  static int serial = 0;
  log_path_ =
      (std::filesystem::temp_directory_path() /
       ("leap-bot-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".log"))
          .string();
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // An inherited variable that the map also names is dropped, so the child sees only the map's
    // value.
    if (!environment.count(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into the strings of entries, so entries must be complete by now: a later push_back
  // could move them.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string name = program;
  std::vector<char*> argv = {name.data(), nullptr};

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + program);
  }
  // The parent's write end is closed by now, so a child that exits without printing ends the read
  // at once.
  const std::string line = first_line(out[0]);
  ::close(out[0]);
  const auto at = line.find("http://");
  if (at == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    stop();
    throw std::runtime_error("leap-bot did not start: '" + line + "' " + log());
  }
  endpoint_ = line.substr(at);
}

BotProcess::~BotProcess() {
  stop();
  std::filesystem::remove(log_path_);
}

std::string BotProcess::base() const {
  return endpoint_.substr(0, endpoint_.rfind('/'));
}

int BotProcess::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // A child ended by a signal gives 128 plus the signal number, as in a shell: 143 for SIGTERM,
    // which is 15.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Marks the child as reaped, so a second stop() signals nobody and returns the same status.
    pid_ = -1;
  }
  return status_;
}

std::string BotProcess::log() const {
  std::ifstream file(log_path_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace leap_bot::testing
