#ifndef LEAP_BOT_REDIS_CLIENT_HPP
#define LEAP_BOT_REDIS_CLIENT_HPP

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leap_bot/clock.hpp"
#include "leap_bot/redis_endpoint.hpp"

struct redisReply;  // hiredis

namespace leap_bot {

// Tens of milliseconds: a request never waits on a Redis that is down or slow for longer than
// it would take to answer it from this instance's memory.
struct RedisTimeouts {
  std::chrono::milliseconds connect{50};
  std::chrono::milliseconds command{50};
  // After a failure no connection is tried for this long, doubling up to `longest_backoff`.
  std::chrono::milliseconds first_backoff{100};
  std::chrono::milliseconds longest_backoff{5000};
};

// One reply, copied out of hiredis.
struct RedisReply {
  enum class Kind { string, array, integer, nil, status, error };
  Kind kind = Kind::nil;
  long long integer = 0;
  std::string text;  // string, status and error
  std::vector<RedisReply> elements;
};

// A reply of hiredis as a value (its elements too).
RedisReply copy_reply(const redisReply& reply);

// Connections to one Redis, shared by every thread. A small pool rather than one connection
// behind a mutex: a slow command then holds one caller, not every worker behind it, and a
// connection is reopened by the pool instead of in each thread. After a failure the whole pool
// is "down": callers are told at once, without a connection attempt, until the back-off has
// passed and one caller tries again. An outage is logged once when it starts and once when it
// ends.
class RedisClient {
 public:
  RedisClient(RedisEndpoint endpoint, const Clock& clock, RedisTimeouts timeouts = {},
              std::size_t max_connections = 16);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // The reply, or nothing when Redis was down, did not answer in time or answered with an error
  // that says it cannot serve (LOADING, READONLY and the like are replies of kind error).
  std::optional<RedisReply> command(const std::vector<std::string_view>& arguments);

  // False from a failure until a command succeeds again (for /healthz).
  bool available() const;

 private:
  struct Connection;
  struct Borrowed;

  std::optional<Borrowed> borrow();
  void give_back(std::unique_ptr<Connection> connection, std::uint64_t generation);
  void fail(const std::string& reason, bool was_attempt);
  void succeed();

  const RedisEndpoint endpoint_;
  const Clock& clock_;
  const RedisTimeouts timeouts_;
  const std::size_t max_connections_;

  mutable std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
  std::uint64_t generation_ = 0;  // connections of an older one were open during a failure
  bool down_ = false;
  bool attempting_ = false;  // a caller is trying Redis again after a failure
  Clock::TimePoint retry_at_{};
  Clock::Duration backoff_{};
};

}  // namespace leap_bot

#endif  // LEAP_BOT_REDIS_CLIENT_HPP
