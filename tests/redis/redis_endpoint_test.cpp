/*
 * Checks how a Redis URL becomes an endpoint, and how the bot's configuration takes that endpoint
 * from an environment variable. Parsing yields either the endpoint or an error with a reason, and
 * the tables go through both sides, limits included. The configuration tests feed the same kind of
 * URL through a fake environment, where an absent or empty variable means no Redis at all.
 * Descriptions and error messages are also checked for keeping the password out.
 */
#include "leap_bot/redis_endpoint.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "leap_bot/config.hpp"

namespace leap_bot {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ParseRedisUrl, ReadsEveryPartAndItsDefault) {
  struct Case {
    std::string url;
    std::string host;
    int port;
    std::string password;
    int database;
  };
  // A missing port becomes 6379 and a missing database 0, with or without the final slash. The
  // password runs from the first colon to the last '@', so "p@ss:w@rd" needs no escaping. Brackets
  // around an IPv6 address are not part of the host.
  const Case cases[] = {
      {"redis://127.0.0.1:6379/0", "127.0.0.1", 6379, "", 0},
      {"redis://cache.internal", "cache.internal", 6379, "", 0},
      {"redis://cache.internal/", "cache.internal", 6379, "", 0},
      {"redis://10.0.0.5:7000/15", "10.0.0.5", 7000, "", 15},
      {"redis://:s3cret@10.0.0.5:6380/2", "10.0.0.5", 6380, "s3cret", 2},
      {"redis://:p@ss:w@rd@host:1/1", "host", 1, "p@ss:w@rd", 1},
      {"redis://[::1]:6379/3", "::1", 6379, "", 3},
      {"redis://[::1]", "::1", 6379, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto parsed = parse_redis_url(c.url);
    // The reason is read only if the assertion fails; on a parsed endpoint this std::get would
    // throw.
    ASSERT_TRUE(std::holds_alternative<RedisEndpoint>(parsed))
        << std::get<RedisUrlError>(parsed).reason;
    const auto& endpoint = std::get<RedisEndpoint>(parsed);
    EXPECT_EQ(endpoint.host, c.host);
    EXPECT_EQ(endpoint.port, c.port);
    EXPECT_EQ(endpoint.password, c.password);
    EXPECT_EQ(endpoint.database, c.database);
  }
}

TEST(ParseRedisUrl, RefusesWhatItCannotConnectTo) {
  struct Case {
    std::string url;
    std::string reason_mentions;
  };
  // Each row names just a fragment of the reason, so the wording can change while the blamed part
  // may not. The numbers sit right outside their ranges: ports 0 and 65536, database 16. Signs and
  // spaces are refused too, and an empty password before '@' is an error, not the same as none.
  const Case cases[] = {
      {"", "redis://"},
      {"127.0.0.1:6379", "redis://"},
      {"rediss://host:6379", "TLS"},
      {"http://host:6379", "redis://"},
      {"redis://", "no host"},
      {"redis://:6379/0", "no host"},
      {"redis://host:/0", "port"},
      {"redis://host:0", "port"},
      {"redis://host:65536", "port"},
      {"redis://host:-1", "port"},
      {"redis://host:+80", "port"},
      {"redis://host:63 79", "port"},
      {"redis://host:6379/16", "database"},
      {"redis://host:6379/x", "database"},
      {"redis://host:6379/-1", "database"},
      {"redis://host:6379/0/1", "database"},
      {"redis://user:pw@host", "user name"},
      {"redis://:@host", "password"},
      {"redis://:pa\nss@host", "control"},
      {"redis://::1:6379", "brackets"},
      {"redis://[::1:6379", "bracket"},
      {"redis://[]:6379", "bracket"},
      {"redis://[::1]6379", "']'"},
      {"redis://ho st:6379", "host"},
      {"redis://host?db=1", "host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto parsed = parse_redis_url(c.url);
    ASSERT_TRUE(std::holds_alternative<RedisUrlError>(parsed));
    EXPECT_THAT(std::get<RedisUrlError>(parsed).reason, HasSubstr(c.reason_mentions));
  }
}

TEST(ParseRedisUrl, DescribesTheEndpointWithoutItsPassword) {
  const auto endpoint =
      std::get<RedisEndpoint>(parse_redis_url("redis://:hunter2@10.1.2.3:6390/4"));
  EXPECT_EQ(endpoint.describe(), "10.1.2.3:6390/4");
  // The parsed host has no brackets, so describe() has to put them back, or the port could not be
  // told from the address. The default port is written out.
  const auto v6 = std::get<RedisEndpoint>(parse_redis_url("redis://:hunter2@[fd00::7]/1"));
  EXPECT_EQ(v6.describe(), "[fd00::7]:6379/1");
}

// Reads a configuration from a map instead of the real environment. The two base variables let a
// test name only what it adds, and an entry in extra replaces a base one.
std::variant<Config, ConfigError> read_with(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> variables = {
      {"LEAP_BOT_APPLICATION_ID", "123456789012345678"},
      {"LEAP_BOT_PUBLIC_KEY", std::string(64, 'a')},
  };
  for (const auto& [name, value] : extra) variables[name] = value;
  // Follows getenv: a null pointer for an unset name, otherwise a pointer into the map, valid
  // while the map lives and is unchanged.
  return read_config(Mode::serve, [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

// The parser itself refuses an empty URL, so the configuration has to treat an empty variable as
// unset before parsing.
TEST(ReadConfigRedis, UnsetOrEmptyKeepsEverythingInProcess) {
  for (const auto& extra : {std::map<std::string, std::string>{},
                            std::map<std::string, std::string>{{"LEAP_BOT_REDIS_URL", ""}}}) {
    const auto read = read_with(extra);
    ASSERT_TRUE(std::holds_alternative<Config>(read));
    EXPECT_FALSE(std::get<Config>(read).redis.has_value());
  }
}

TEST(ReadConfigRedis, TakesAUrlAndRefusesABadOneWithoutRepeatingThePassword) {
  const auto good = read_with({{"LEAP_BOT_REDIS_URL", "redis://:topsecret@127.0.0.1:6400/5"}});
  ASSERT_TRUE(std::holds_alternative<Config>(good));
  const auto& redis = std::get<Config>(good).redis;
  ASSERT_TRUE(redis.has_value());
  EXPECT_EQ(redis->host, "127.0.0.1");
  EXPECT_EQ(redis->port, 6400);
  EXPECT_EQ(redis->password, "topsecret");
  EXPECT_EQ(redis->database, 5);

  // One URL each with a bad port, a bad database and a wrong scheme, so that every one of these
  // ways to fail is checked for leaking the password. The message names the variable to correct.
  for (const std::string url : {"redis://:topsecret@127.0.0.1:99999/0",
                                "redis://:topsecret@127.0.0.1:6379/99", "https://:topsecret@x"}) {
    SCOPED_TRACE(url);
    const auto bad = read_with({{"LEAP_BOT_REDIS_URL", url}});
    ASSERT_TRUE(std::holds_alternative<ConfigError>(bad));
    const auto& message = std::get<ConfigError>(bad).message;
    EXPECT_THAT(message, HasSubstr("LEAP_BOT_REDIS_URL"));
    EXPECT_THAT(message, Not(HasSubstr("topsecret")));
  }
}

}  // namespace
}  // namespace leap_bot
