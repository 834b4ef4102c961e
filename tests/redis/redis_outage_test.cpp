// Redis down, slow or refusing, against a redis-server of each test's own: every operation says
// "unavailable" at once, the outage is logged once, and Redis is used again once it is back and
// the back-off has passed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "bot_fakes.hpp"
#include "leap_bot/redis_shared_state.hpp"
#include "redis_test_support.hpp"

namespace leap_bot {
namespace {

using std::chrono::milliseconds;
using testing::DefaultLogCapture;
using testing::FakeClock;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::OwnRedisServer;
using testing::raw_command;

const RedisTimeouts FAST{milliseconds(50), milliseconds(50), milliseconds(100), milliseconds(5000)};

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Every operation of the shared state, each reporting whether Redis was unavailable.
std::vector<bool> unavailable_for_each(RedisSharedState& state) {
  const FlightLock some_lock{"AAPL", "owner"};
  return {
      is_unavailable(state.admit("42")),
      is_unavailable(state.try_lock("AAPL")),
      is_unavailable(state.release(some_lock)),
      is_unavailable(state.store("AAPL", Answer{{"text", std::nullopt}})),
      is_unavailable(state.look("AAPL")),
      is_unavailable(state.claim("1300000000000000001")),
      is_unavailable(state.keep_response("1300000000000000001", "{}")),
  };
}

const std::vector<bool> ALL_UNAVAILABLE(7, true);
const std::vector<bool> ALL_ANSWERED(7, false);

class RedisOutageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(RedisOutageTest, StoppedIsUnavailableLoggedOnceAndBackAfterTheBackOff) {
  DefaultLogCapture log;
  FakeClock clock;
  OwnRedisServer server;
  RedisClient client(RedisEndpoint{"127.0.0.1", server.port(), "", 0}, clock, FAST);
  RedisSharedState state(client);
  const std::string down = "Redis at 127.0.0.1:" + std::to_string(server.port()) + "/0 unavailable";
  const std::string back = "Redis at 127.0.0.1:" + std::to_string(server.port()) + "/0 is back";

  EXPECT_EQ(unavailable_for_each(state), ALL_ANSWERED);
  EXPECT_TRUE(client.available());

  server.stop();
  for (int round = 0; round < 3; ++round) EXPECT_EQ(unavailable_for_each(state), ALL_UNAVAILABLE);
  EXPECT_FALSE(client.available());
  EXPECT_EQ(occurrences(log.all(), down), 1);

  // Back, but the back-off has not passed: no one tries yet.
  server.start();
  EXPECT_EQ(unavailable_for_each(state), ALL_UNAVAILABLE);
  clock.advance(milliseconds(100));
  EXPECT_EQ(unavailable_for_each(state), ALL_ANSWERED);
  EXPECT_TRUE(client.available());
  EXPECT_EQ(occurrences(log.all(), down), 1);
  EXPECT_EQ(occurrences(log.all(), back), 1);

  // A second outage is logged again; a failed try doubles the back-off.
  server.stop();
  EXPECT_EQ(unavailable_for_each(state), ALL_UNAVAILABLE);
  clock.advance(milliseconds(100));
  EXPECT_EQ(unavailable_for_each(state), ALL_UNAVAILABLE);  // tried: still down
  server.start();
  clock.advance(milliseconds(100));
  EXPECT_EQ(unavailable_for_each(state), ALL_UNAVAILABLE);  // 200 ms now
  clock.advance(milliseconds(100));
  EXPECT_EQ(unavailable_for_each(state), ALL_ANSWERED);
  EXPECT_EQ(occurrences(log.all(), down), 2);
  EXPECT_EQ(occurrences(log.all(), back), 2);
}

TEST_F(RedisOutageTest, ASlowRedisIsUnavailableAfterTheCommandTimeout) {
  DefaultLogCapture log;
  FakeClock clock;
  OwnRedisServer server;
  RedisClient client(RedisEndpoint{"127.0.0.1", server.port(), "", 0}, clock, FAST);
  RedisSharedState state(client);
  EXPECT_FALSE(is_unavailable(state.admit("42")));

  // Every command held for two seconds: without its timeout the client would wait, then answer.
  raw_command(server.port(), {"CLIENT", "PAUSE", "2000", "ALL"});
  EXPECT_TRUE(is_unavailable(state.admit("42")));
  EXPECT_FALSE(client.available());
  EXPECT_THAT(log.all(), HasSubstr("unavailable"));

  raw_command(server.port(), {"PING"});  // returns when the pause is over
  clock.advance(milliseconds(100));
  EXPECT_FALSE(is_unavailable(state.admit("42")));
  EXPECT_TRUE(client.available());
}

TEST_F(RedisOutageTest, APasswordIsSentAndNeverLogged) {
  DefaultLogCapture log;
  FakeClock clock;
  OwnRedisServer server({"--requirepass", "correct-horse"});

  RedisClient right(RedisEndpoint{"127.0.0.1", server.port(), "correct-horse", 2}, clock, FAST);
  RedisSharedState right_state(right, {}, "pw:");
  EXPECT_EQ(unavailable_for_each(right_state), ALL_ANSWERED);
  // In the database the URL named.
  EXPECT_EQ(raw_command(server.port(), {"DBSIZE"}, "correct-horse").integer, 0);

  for (const std::string password : {"battery-staple", ""}) {
    SCOPED_TRACE(password);
    RedisClient wrong(RedisEndpoint{"127.0.0.1", server.port(), password, 0}, clock, FAST);
    RedisSharedState wrong_state(wrong);
    EXPECT_EQ(unavailable_for_each(wrong_state), ALL_UNAVAILABLE);
  }
  const auto logged = log.all();
  EXPECT_EQ(occurrences(logged, "unavailable"), 2);
  EXPECT_THAT(logged, HasSubstr("AUTH"));
  EXPECT_THAT(logged, Not(HasSubstr("battery-staple")));
  EXPECT_THAT(logged, Not(HasSubstr("correct-horse")));
}

}  // namespace
}  // namespace leap_bot
