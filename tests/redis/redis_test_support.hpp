#ifndef LEAP_TESTS_REDIS_TEST_SUPPORT_HPP
#define LEAP_TESTS_REDIS_TEST_SUPPORT_HPP

#include <memory>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "leap_bot/redis_client.hpp"

namespace leap_bot::testing {

// The port of the redis-server that the CTest fixture "redis" started; throws with the way to
// start it when the test runs without it.
int fixture_redis_port();

// Keys of their own for each test, so that tests running at once on one Redis never meet.
std::string unique_prefix();

// One command on a fresh connection, for looking at Redis from outside the code under test.
// Throws when Redis cannot be reached.
RedisReply raw_command(int port, const std::vector<std::string>& arguments,
                       const std::string& password = "");

// A redis-server of the test's own, which it may stop, pause and start again on the same port.
// It dies with the test however the test ends.
class OwnRedisServer {
 public:
  explicit OwnRedisServer(std::vector<std::string> extra_arguments = {});
  ~OwnRedisServer();
  int port() const { return port_; }
  void stop();
  void start();  // on the same port, once it answers

 private:
  std::vector<std::string> extra_arguments_;
  int port_ = 0;
  std::unique_ptr<leap::testing::RunningProgram> process_;
};

}  // namespace leap_bot::testing

#endif  // LEAP_TESTS_REDIS_TEST_SUPPORT_HPP
