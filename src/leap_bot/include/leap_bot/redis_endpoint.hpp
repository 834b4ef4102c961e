#ifndef LEAP_BOT_REDIS_ENDPOINT_HPP
#define LEAP_BOT_REDIS_ENDPOINT_HPP

#include <string>
#include <string_view>
#include <variant>

namespace leap_bot {

// Where the shared state of several instances lives. The password is a secret: it goes to AUTH
// and nowhere else; describe() leaves it out.
struct RedisEndpoint {
  std::string host;
  int port = 6379;
  std::string password;  // empty: no AUTH
  int database = 0;

  // "host:port/db", for logs.
  std::string describe() const;
};

// Why a URL was refused, in words that never repeat the password.
struct RedisUrlError {
  std::string reason;
};

// Reads redis://[:password@]host[:port][/db]; an IPv6 host is written in brackets.
std::variant<RedisEndpoint, RedisUrlError> parse_redis_url(std::string_view url);

}  // namespace leap_bot

#endif  // LEAP_BOT_REDIS_ENDPOINT_HPP
