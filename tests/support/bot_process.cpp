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
    if (::poll(&ready, 1, 10000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

std::vector<std::string> environment_with(const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!environment.count(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  return entries;
}

std::string read_all(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("leap-bot-run-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string out_path = (folder / "out").string();
  const std::string err_path = (folder / "err").string();
  auto entries = environment_with(environment);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Finished finished;
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  finished.out = read_all(out_path);
  finished.err = read_all(err_path);
  std::filesystem::remove_all(folder);
  return finished;
}

BotProcess::BotProcess(const std::string& program,
                       const std::map<std::string, std::string>& environment) {
  static int serial = 0;
  log_path_ =
      (std::filesystem::temp_directory_path() /
       ("leap-bot-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".log"))
          .string();
  auto entries = environment_with(environment);
  std::vector<char*> envp;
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
  const std::string line = first_line(out[0]);
  ::close(out[0]);
  const auto at = line.find("http://");
  if (at == std::string::npos) {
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
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return status_;
}

std::string BotProcess::log() const {
  return read_all(log_path_);
}

}  // namespace leap_bot::testing
