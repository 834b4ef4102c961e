#ifndef LEAP_BOT_REDIS_SHARED_STATE_HPP
#define LEAP_BOT_REDIS_SHARED_STATE_HPP

#include <string>

#include "leap_bot/redis_client.hpp"
#include "leap_bot/shared_state.hpp"

namespace leap_bot {

// The shared state in Redis, each operation one command or one Lua script, so that no two
// instances see it half done. Keys start with `prefix`, so that several bots (or tests) can
// share one Redis.
class RedisSharedState final : public SharedLimit, public SharedFlight, public SharedInteractions {
 public:
  RedisSharedState(RedisClient& client, FlightTimes times = {}, std::string prefix = "leap-bot:");

  OrUnavailable<std::optional<std::chrono::seconds>> admit(const std::string& user_id) override;

  OrUnavailable<std::optional<FlightLock>> try_lock(const std::string& key) override;
  OrUnavailable<bool> release(const FlightLock& lock) override;
  OrUnavailable<std::monostate> store(const std::string& key, const Answer& answer) override;
  OrUnavailable<FlightLook> look(const std::string& key) override;

  OrUnavailable<InteractionClaim> claim(const std::string& interaction_id) override;
  OrUnavailable<std::monostate> keep_response(const std::string& interaction_id,
                                              const std::string& response) override;

 private:
  RedisClient& client_;
  const FlightTimes times_;
  const std::string prefix_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_REDIS_SHARED_STATE_HPP
