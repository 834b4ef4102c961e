/*
 * Gives tests a shared Redis, found through a port file and divided by key prefixes, or a private
 * redis-server child that a test can stop and restart. Both can be inspected with raw_command,
 * which opens a connection, runs one command, after AUTH if a password is given, and closes it.
 * OwnRedisServer picks its port once; start() then launches the process and sends PING until it
 * gets a reply.
 */
#include "redis_test_support.hpp"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace leap_bot::testing {
namespace {

// A port no one listens on now: the kernel's pick for port 0.
int free_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The tests run left to right and stop at the first failure, so bind never sees a bad socket;
  // getsockname then writes the chosen port into address.
  if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (socket >= 0) ::close(socket);
    throw std::runtime_error("no free port");
  }
  ::close(socket);
  return ntohs(address.sin_port);
}

}  // namespace

int fixture_redis_port() {
  std::ifstream file(std::string(LEAP_REDIS_FIXTURE_DIR) + "/port");
  int port = 0;
  // A missing file, text that is no number and a port of 0 all end here.
  if (!(file >> port) || port <= 0) {
    throw std::runtime_error(
        "no redis-server of the test fixture: run these tests through ctest, or start one with "
        "tests/redis/redis_server.sh start " LEAP_REDIS_FIXTURE_DIR " " LEAP_REDIS_SERVER);
  }
  return port;
}

std::string unique_prefix() {
  // This is null outside a running test, so the prefix must be made inside one; a fixture's member
  // initialiser qualifies.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::random_device random;
  return std::string("test:") + test->test_suite_name() + "." + test->name() + ":" +
         std::to_string(random()) + ":";
}

RedisReply raw_command(int port, const std::vector<std::string>& arguments,
                       const std::string& password) {
  const timeval second{1, 0};
  redisContext* context = redisConnectWithTimeout("127.0.0.1", port, second);
  if (!context || context->err) {
    if (context) redisFree(context);
    throw std::runtime_error("cannot reach Redis on port " + std::to_string(port));
  }
  // Replies may take five seconds, longer than the two-second pause in the outage test, whose PING
  // has to outlast it.
  redisSetTimeout(context, timeval{5, 0});
  const auto run = [&](const std::vector<std::string>& words) {
    std::vector<const char*> values;
    std::vector<std::size_t> lengths;
    for (const auto& word : words) {
      values.push_back(word.data());
      lengths.push_back(word.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(words.size()), values.data(), lengths.data()));
    // Null means the connection failed or timed out. An error from Redis, such as NOAUTH, is a
    // reply like any other.
    if (!reply) {
      redisFree(context);
      throw std::runtime_error("Redis on port " + std::to_string(port) + " did not answer");
    }
    auto result = copy_reply(*reply);
    freeReplyObject(reply);
    return result;
  };
  // The AUTH reply is dropped; a refused password shows in the reply to the command itself.
  if (!password.empty()) run({"AUTH", password});
  auto result = run(arguments);
  redisFree(context);
  return result;
}

OwnRedisServer::OwnRedisServer(std::vector<std::string> extra_arguments)
    : extra_arguments_(std::move(extra_arguments)), port_(free_port()) {
  start();
}

OwnRedisServer::~OwnRedisServer() {
  stop();
}

void OwnRedisServer::start() {
  leap::testing::Command command{LEAP_REDIS_SERVER,
                                 {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save",
                                  "", "--appendonly", "no", "--logfile", "/dev/null"},
                                 {}};
  command.arguments.insert(command.arguments.end(), extra_arguments_.begin(),
                           extra_arguments_.end());
  leap::testing::RunningProgram::Options options;
  options.reads_first_line = false;
  process_ = std::make_unique<leap::testing::RunningProgram>(command, options);
  // Ready once it answers (NOAUTH counts: it listens).
  for (int tries = 0; tries < 200; ++tries) {
    try {
      raw_command(port_, {"PING"});
      return;
    } catch (const std::runtime_error&) {
      // The wait doubles as the pause between tries: 200 times 25 ms gives about five seconds, and
      // a server that has already exited ends the loop early.
      if (process_->wait_for_exit(std::chrono::milliseconds(25))) break;
    }
  }
  throw std::runtime_error("redis-server did not start on port " + std::to_string(port_));
}

void OwnRedisServer::stop() {
  // Does nothing without a process, so the destructor may follow an explicit stop().
  if (process_) process_->stop();
  process_.reset();
}

}  // namespace leap_bot::testing
