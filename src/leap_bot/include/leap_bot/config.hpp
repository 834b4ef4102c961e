#ifndef LEAP_BOT_CONFIG_HPP
#define LEAP_BOT_CONFIG_HPP

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "leap_bot/redis_endpoint.hpp"

namespace leap_bot {

enum class Mode { serve, register_commands };

// What the environment says, checked. The token is a secret: it is kept here and handed to the
// one request that needs it, never printed.
struct Config {
  std::array<unsigned char, 32> public_key{};  // serve only
  std::string application_id;
  std::string token;  // register only
  std::string listen_host = "127.0.0.1";
  int listen_port = 8787;
  std::string api_url = "https://discord.com/api/v10";  // without a trailing "/"
  // Shared state of several instances (serve only); absent: all of it in this process.
  std::optional<RedisEndpoint> redis;
};

// A text that names the variable and says what is wrong with it.
struct ConfigError {
  std::string message;
};

// Reads the variables through `lookup` (getenv in the program): LEAP_BOT_PUBLIC_KEY,
// LEAP_BOT_APPLICATION_ID, LEAP_BOT_TOKEN, LEAP_BOT_LISTEN, LEAP_BOT_API_URL,
// LEAP_BOT_REDIS_URL.
using EnvironmentLookup = std::function<const char*(const char* name)>;
std::variant<Config, ConfigError> read_config(Mode mode, const EnvironmentLookup& lookup);

// A Discord snowflake: 1 to 20 decimal digits.
bool is_snowflake(std::string_view text);

}  // namespace leap_bot

#endif  // LEAP_BOT_CONFIG_HPP
