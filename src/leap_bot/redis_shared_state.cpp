#include "leap_bot/redis_shared_state.hpp"

#include <algorithm>

#include "leap_bot/answer_codec.hpp"

namespace leap_bot {
namespace {

// Scripts are sent whole (EVAL) rather than by hash: they are a few hundred bytes, and a
// restarted Redis has forgotten every hash.

// KEYS[1] the user's window; ARGV[1] commands per window, ARGV[2] the window in ms. Returns 0
// when admitted, else the ms until the window ends. The expiry is set with the first count, and
// set again should the key ever be found without one.
constexpr std::string_view ADMIT_SCRIPT = R"(
local count = tonumber(redis.call('GET', KEYS[1]) or '0')
if count >= tonumber(ARGV[1]) then
  local wait = redis.call('PTTL', KEYS[1])
  if wait < 0 then
    redis.call('PEXPIRE', KEYS[1], ARGV[2])
    wait = tonumber(ARGV[2])
  end
  return math.max(wait, 1)
end
redis.call('INCR', KEYS[1])
if count == 0 or redis.call('PTTL', KEYS[1]) < 0 then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
end
return 0
)";

// Deletes the lock only for its owner.
constexpr std::string_view RELEASE_SCRIPT = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  return redis.call('DEL', KEYS[1])
end
return 0
)";

// KEYS[1] the answer, KEYS[2] its lock: {1, answer} or {0, whether the lock is held}.
constexpr std::string_view LOOK_SCRIPT = R"(
local answer = redis.call('GET', KEYS[1])
if answer then return {1, answer} end
return {0, redis.call('EXISTS', KEYS[2])}
)";

// {1} for the first claim, else {0, the response kept so far}.
constexpr std::string_view CLAIM_SCRIPT = R"(
if redis.call('SET', KEYS[1], '', 'NX', 'EX', ARGV[1]) then return {1} end
return {0, redis.call('GET', KEYS[1]) or ''}
)";

bool is(const RedisReply& reply, RedisReply::Kind kind) {
  return reply.kind == kind;
}

}  // namespace

RedisSharedState::RedisSharedState(RedisClient& client, FlightTimes times, std::string prefix)
    : client_(client), times_(times), prefix_(std::move(prefix)) {}

OrUnavailable<std::optional<std::chrono::seconds>> RedisSharedState::admit(
    const std::string& user_id) {
  const auto key = prefix_ + "limit:" + user_id;
  const auto limit = std::to_string(COMMANDS_PER_WINDOW);
  const auto window =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(RATE_WINDOW).count());
  const auto reply = client_.command({"EVAL", ADMIT_SCRIPT, "1", key, limit, window});
  if (!reply || !is(*reply, RedisReply::Kind::integer) || reply->integer < 0) return Unavailable{};
  if (reply->integer == 0) return std::optional<std::chrono::seconds>();
  // Rounded up: "in 0 seconds" would invite a refused retry.
  return std::optional<std::chrono::seconds>(
      std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(reply->integer)));
}

OrUnavailable<std::optional<FlightLock>> RedisSharedState::try_lock(const std::string& key) {
  FlightLock taken{key, random_owner()};
  const auto milliseconds = std::to_string(times_.lock.count());
  const auto reply =
      client_.command({"SET", prefix_ + "lock:" + key, taken.owner, "NX", "PX", milliseconds});
  if (!reply) return Unavailable{};
  if (is(*reply, RedisReply::Kind::nil)) return std::optional<FlightLock>();
  if (!is(*reply, RedisReply::Kind::status)) return Unavailable{};
  return std::optional<FlightLock>(std::move(taken));
}

OrUnavailable<bool> RedisSharedState::release(const FlightLock& taken) {
  const auto reply =
      client_.command({"EVAL", RELEASE_SCRIPT, "1", prefix_ + "lock:" + taken.key, taken.owner});
  if (!reply || !is(*reply, RedisReply::Kind::integer)) return Unavailable{};
  return reply->integer == 1;
}

OrUnavailable<std::monostate> RedisSharedState::store(const std::string& key,
                                                      const Answer& answer) {
  const auto milliseconds = std::to_string(times_.reuse.count());
  const auto reply = client_.command(
      {"SET", prefix_ + "answer:" + key, encode_answer(answer), "PX", milliseconds});
  if (!reply || !is(*reply, RedisReply::Kind::status)) return Unavailable{};
  return std::monostate{};
}

OrUnavailable<FlightLook> RedisSharedState::look(const std::string& key) {
  const auto reply = client_.command(
      {"EVAL", LOOK_SCRIPT, "2", prefix_ + "answer:" + key, prefix_ + "lock:" + key});
  if (!reply || !is(*reply, RedisReply::Kind::array) || reply->elements.size() != 2 ||
      !is(reply->elements[0], RedisReply::Kind::integer)) {
    return Unavailable{};
  }
  FlightLook look;
  const auto& second = reply->elements[1];
  if (reply->elements[0].integer == 1) {
    if (!is(second, RedisReply::Kind::string)) return Unavailable{};
    // Bytes this version cannot read count as no answer and no one computing it: the caller
    // computes its own.
    look.answer = decode_answer(second.text);
  } else {
    if (!is(second, RedisReply::Kind::integer)) return Unavailable{};
    look.locked = second.integer == 1;
  }
  return look;
}

OrUnavailable<InteractionClaim> RedisSharedState::claim(const std::string& interaction_id) {
  const auto life = std::to_string(INTERACTION_LIFE.count());
  const auto reply =
      client_.command({"EVAL", CLAIM_SCRIPT, "1", prefix_ + "interaction:" + interaction_id, life});
  if (!reply || !is(*reply, RedisReply::Kind::array) || reply->elements.empty() ||
      !is(reply->elements[0], RedisReply::Kind::integer)) {
    return Unavailable{};
  }
  if (reply->elements[0].integer == 1) return InteractionClaim{true, ""};
  if (reply->elements.size() != 2 || !is(reply->elements[1], RedisReply::Kind::string)) {
    return Unavailable{};
  }
  return InteractionClaim{false, reply->elements[1].text};
}

OrUnavailable<std::monostate> RedisSharedState::keep_response(const std::string& interaction_id,
                                                              const std::string& response) {
  const auto reply = client_.command(
      {"SET", prefix_ + "interaction:" + interaction_id, response, "XX", "KEEPTTL"});
  // A nil reply: the claim has expired, and there is nothing left to answer.
  if (!reply || !(is(*reply, RedisReply::Kind::status) || is(*reply, RedisReply::Kind::nil))) {
    return Unavailable{};
  }
  return std::monostate{};
}

}  // namespace leap_bot
