/*
 * Sends commands to Redis over a small pool of connections and stops trying for a while when Redis
 * fails. command() borrows a connection, runs the command and gives the connection back; a failure
 * marks Redis down, and until the back-off passes callers get nullopt at once. One caller then
 * makes a single attempt, whose outcome ends or prolongs the outage. The mutex guards the pool and
 * outage state but is never held during network calls. open_ counts idle, lent and connecting
 * connections alike, so each path that drops one must lower it.
 */
#include "leap_bot/redis_client.hpp"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>
#include <sys/time.h>

#include <algorithm>
#include <array>

namespace leap_bot {
namespace {

// The remainder becomes microseconds: 1500 ms gives 1 s and 500000 µs.
timeval to_timeval(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return timeval{static_cast<time_t>(count / 1000), static_cast<suseconds_t>(count % 1000 * 1000)};
}

// Errors by which Redis says it cannot serve now, as opposed to a wrong command.
bool says_unavailable(const RedisReply& reply) {
  if (reply.kind != RedisReply::Kind::error) return false;
  static constexpr std::array<std::string_view, 10> prefixes = {
      "LOADING", "READONLY", "MASTERDOWN", "BUSY",     "OOM",
      "MISCONF", "NOAUTH",   "NOPERM",     "TRYAGAIN", "CLUSTERDOWN"};
  const std::string_view text = reply.text;
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
    // The prefix must be a whole word: "BUSY Redis is busy" matches, "BUSYGROUP ..." does not and
    // goes back to the caller as an ordinary error reply.
    return text.starts_with(prefix) && (text.size() == prefix.size() || text[prefix.size()] == ' ');
  });
}

}  // namespace

// A deep copy, nested arrays included, so the hiredis reply can be freed right after. Types
// without a case of their own become nil.
RedisReply copy_reply(const redisReply& reply) {
  RedisReply copy;
  switch (reply.type) {
    case REDIS_REPLY_STRING:
      copy.kind = RedisReply::Kind::string;
      break;
    case REDIS_REPLY_ARRAY:
      copy.kind = RedisReply::Kind::array;
      break;
    case REDIS_REPLY_INTEGER:
      copy.kind = RedisReply::Kind::integer;
      break;
    case REDIS_REPLY_STATUS:
      copy.kind = RedisReply::Kind::status;
      break;
    case REDIS_REPLY_ERROR:
      copy.kind = RedisReply::Kind::error;
      break;
    default:
      copy.kind = RedisReply::Kind::nil;
      break;
  }
  copy.integer = reply.integer;
  // Copied by length, so zero bytes inside a value survive.
  if (reply.str) copy.text.assign(reply.str, reply.len);
  for (std::size_t i = 0; i < reply.elements; ++i)
    copy.elements.push_back(copy_reply(*reply.element[i]));
  return copy;
}

// Owns its hiredis context; copying is deleted so that redisFree runs once.
struct RedisClient::Connection {
  redisContext* context = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (context) redisFree(context);
  }

  // The reply, or nothing with `reason` set when the connection failed.
  std::optional<RedisReply> run(const std::vector<std::string_view>& arguments,
                                std::string& reason) {
    // Passing lengths makes arguments binary-safe and lets the views lack a terminating zero.
    std::vector<const char*> values;
    std::vector<std::size_t> lengths;
    for (const auto argument : arguments) {
      values.push_back(argument.data());
      lengths.push_back(argument.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(values.size()), values.data(), lengths.data()));
    // After such an error hiredis cannot use the context again, so callers destroy the connection
    // instead of returning it to the pool.
    if (!reply) {
      reason = context->errstr[0] ? context->errstr : "no reply";
      return std::nullopt;
    }
    auto copy = copy_reply(*reply);
    freeReplyObject(reply);
    return copy;
  }
};

// A connection on loan, with the generation it belongs to. give_back() compares that with the
// current one to spot connections from before a failure.
struct RedisClient::Borrowed {
  std::unique_ptr<Connection> connection;
  std::uint64_t generation = 0;
  bool attempt = false;  // the first try after a failure
};

// At least one connection is allowed: with a limit of 0, borrow() would wait for a slot that
// cannot come free.
RedisClient::RedisClient(RedisEndpoint endpoint, const Clock& clock, RedisTimeouts timeouts,
                         std::size_t max_connections)
    : endpoint_(std::move(endpoint)),
      clock_(clock),
      timeouts_(timeouts),
      max_connections_(std::max<std::size_t>(max_connections, 1)) {}

// Defined here, where Connection is complete, as destroying the pooled pointers requires.
RedisClient::~RedisClient() = default;

bool RedisClient::available() const {
  std::lock_guard lock(mutex_);
  return !down_;
}

std::optional<RedisReply> RedisClient::command(const std::vector<std::string_view>& arguments) {
  auto borrowed = borrow();
  if (!borrowed) return std::nullopt;
  std::string reason;
  auto reply = borrowed->connection->run(arguments, reason);
  if (!reply) {
    {
      std::lock_guard lock(mutex_);
      --open_;
    }
    borrowed->connection.reset();
    fail(reason, borrowed->attempt);
    return std::nullopt;
  }
  if (says_unavailable(*reply)) {
    // fail() comes first: it raises the generation, so give_back() then closes this connection
    // instead of pooling it.
    fail(reply->text, borrowed->attempt);
    give_back(std::move(borrowed->connection), borrowed->generation);
    return std::nullopt;
  }
  // Must precede give_back(), which drops connections for as long as Redis counts as down.
  if (borrowed->attempt) succeed();
  give_back(std::move(borrowed->connection), borrowed->generation);
  return reply;
}

std::optional<RedisClient::Borrowed> RedisClient::borrow() {
  std::unique_lock lock(mutex_);
  bool attempt = false;
  if (down_) {
    // One caller tries again once the back-off has passed; the others are told at once.
    if (attempting_ || clock_.now() < retry_at_) return std::nullopt;
    // Whoever sets this must end in fail() or succeed(), which clear it; otherwise no caller would
    // ever try again.
    attempting_ = true;
    attempt = true;
  } else if (idle_.empty() && open_ >= max_connections_) {
    // The wait is bounded, and running out of it only means the pool is busy: the caller gets
    // nullopt, but no outage is declared.
    const bool free = returned_.wait_for(lock, timeouts_.command, [this] {
      return down_ || !idle_.empty() || open_ < max_connections_;
    });
    if (!free || down_) return std::nullopt;
  }
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Borrowed{std::move(connection), generation_, attempt};
  }
  // The slot is taken before the lock is released, so callers arriving during the slow connect
  // count it. The generation is noted now too: if Redis fails meanwhile, the new connection will
  // not be pooled.
  ++open_;
  const auto generation = generation_;
  lock.unlock();

  auto connection = std::make_unique<Connection>();
  connection->context = redisConnectWithTimeout(endpoint_.host.c_str(), endpoint_.port,
                                                to_timeval(timeouts_.connect));
  std::string reason;
  // hiredis may return null or a context carrying an error, so both are tested.
  bool ready = connection->context && connection->context->err == 0 &&
               redisSetTimeout(connection->context, to_timeval(timeouts_.command)) == REDIS_OK;
  if (!ready) {
    reason = connection->context && connection->context->errstr[0] ? connection->context->errstr
                                                                   : "cannot connect";
  }
  // AUTH's reply never repeats the password, so it can be logged.
  const auto setup = [&](const std::vector<std::string_view>& arguments) {
    // After a first failure the remaining steps are skipped and its reason is kept.
    if (!ready) return;
    const auto reply = connection->run(arguments, reason);
    if (!reply) {
      ready = false;
    } else if (reply->kind == RedisReply::Kind::error) {
      reason = std::string(arguments.front()) + ": " + reply->text;
      ready = false;
    }
  };
  if (!endpoint_.password.empty()) setup({"AUTH", endpoint_.password});
  // A named local, because the view passed to setup() must outlive the call that builds it.
  const auto database = std::to_string(endpoint_.database);
  if (endpoint_.database != 0) setup({"SELECT", database});
  if (!ready) {
    {
      std::lock_guard relock(mutex_);
      --open_;
    }
    connection.reset();
    fail(reason, attempt);
    return std::nullopt;
  }
  return Borrowed{std::move(connection), generation, attempt};
}

void RedisClient::give_back(std::unique_ptr<Connection> connection, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation == generation_ && !down_) {
    idle_.push_back(std::move(connection));
  } else {
    --open_;  // open across a failure: likely broken too
  }
  returned_.notify_one();
}

// Starts an outage or prolongs one. Idle connections are closed and the generation raised, so
// those on loan are closed on return. Only a failed attempt doubles the wait; with a first
// back-off of 1 s and a longest of 5 s, the waits run 1, 2, 4, 5, 5. A late failure of an older
// command just restarts the current wait.
void RedisClient::fail(const std::string& reason, bool was_attempt) {
  std::lock_guard lock(mutex_);
  if (was_attempt) attempting_ = false;
  ++generation_;
  open_ -= idle_.size();
  idle_.clear();
  if (!down_) {
    down_ = true;
    backoff_ = timeouts_.first_backoff;
    spdlog::warn("Redis at {} unavailable ({}): shared state kept in this instance's memory",
                 endpoint_.describe(), reason);
  } else if (was_attempt) {
    backoff_ = std::min<Clock::Duration>(backoff_ * 2, timeouts_.longest_backoff);
  }
  retry_at_ = clock_.now() + backoff_;
  // Wakes all waiters, since each must see down_ and give up now instead of waiting out its time.
  returned_.notify_all();
}

// Only the attempt after the back-off ends an outage: a command that was already under way when
// it began proves little.
void RedisClient::succeed() {
  std::lock_guard lock(mutex_);
  down_ = false;
  attempting_ = false;
  spdlog::info("Redis at {} is back: shared state in use again", endpoint_.describe());
}

}  // namespace leap_bot
