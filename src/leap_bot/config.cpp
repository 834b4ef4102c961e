/*
 * Reads the settings from environment variables through a lookup passed in, and stops at the first
 * bad one with a text naming the variable. The application id and API address are read in both
 * modes; after that, registering needs the token, while serving needs the public key and takes
 * optional listen and Redis settings. Optional variables left unset or empty keep the defaults in
 * Config.
 */
#include "leap_bot/config.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace leap_bot {
namespace {

// Unset and empty look the same to callers. The view does not own its text, so values that are
// kept get copied into Config.
std::string_view value_of(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  return value ? std::string_view(value) : std::string_view();
}

ConfigError missing(std::string_view name, std::string_view what) {
  return {std::string(name) + " is not set: it must hold " + std::string(what) + "."};
}

bool parse_listen(std::string_view text, Config& config) {
  // The last colon separates the port, so "[::1]:8787" splits into "[::1]" and "8787". A text with
  // nothing before that colon is refused.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    // Fewer than three characters would leave no address between the brackets. "[::1]" has five,
    // and the three inside are kept.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return false;  // an IPv6 address needs its brackets
  }
  // from_chars takes "-0" for zero.
  if (port.empty() ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  int number = -1;
  // A number too large for int comes back as an error, not a wrapped value. Port 0 is accepted.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (error != std::errc() || end != port.data() + port.size() || number < 0 || number > 65535) {
    return false;
  }
  // Config is written only after every check has passed, so a refused text leaves it unchanged.
  config.listen_host = std::string(host);
  config.listen_port = number;
  return true;
}

}  // namespace

// Checks form only, length and digits; twenty digits are as many as the largest unsigned 64-bit
// number has.
bool is_snowflake(std::string_view text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::variant<Config, ConfigError> read_config(Mode mode, const EnvironmentLookup& lookup) {
  Config config;

  const auto application_id = value_of(lookup, "LEAP_BOT_APPLICATION_ID");
  if (application_id.empty()) {
    return missing("LEAP_BOT_APPLICATION_ID", "the application's id from the developer portal");
  }
  if (!is_snowflake(application_id)) {
    return ConfigError{"LEAP_BOT_APPLICATION_ID must be the application's id: decimal digits."};
  }
  config.application_id = std::string(application_id);

  if (const auto api = value_of(lookup, "LEAP_BOT_API_URL"); !api.empty()) {
    if (!api.starts_with("https://") && !api.starts_with("http://")) {
      return ConfigError{
          "LEAP_BOT_API_URL must start with https:// (or http:// for a local "
          "stand-in)."};
    }
    // Else trimming the trailing slashes would leave "https:", and requests without a host.
    const std::size_t scheme = api.starts_with("https://") ? 8 : 7;
    if (api.size() == scheme || api[scheme] == '/') {
      return ConfigError{
          "LEAP_BOT_API_URL must name a host after its scheme, such as "
          "https://discord.com/api/v10."};
    }
    std::string url(api);
    while (url.ends_with('/')) url.pop_back();
    config.api_url = std::move(url);
  }

  // Registration returns from this block, so it works without a public key and ignores the listen
  // and Redis variables. Serving does not read the token.
  if (mode == Mode::register_commands) {
    const auto token = value_of(lookup, "LEAP_BOT_TOKEN");
    if (token.empty()) return missing("LEAP_BOT_TOKEN", "the bot token (needed by register)");
    // The token goes into a header line: no line breaks or other control characters.
    if (std::any_of(token.begin(), token.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
      return ConfigError{"LEAP_BOT_TOKEN holds a control character."};
    }
    config.token = std::string(token);
    return config;
  }

  const auto key = value_of(lookup, "LEAP_BOT_PUBLIC_KEY");
  if (key.empty()) {
    return missing("LEAP_BOT_PUBLIC_KEY", "the application's public key, 64 hex digits");
  }
  std::size_t length = 0;
  // With no end pointer given, sodium_hex2bin fails on any character it cannot parse. The 64
  // digits must also fill the key array exactly, at two digits a byte.
  if (key.size() != 64 ||
      sodium_hex2bin(config.public_key.data(), config.public_key.size(), key.data(), key.size(),
                     nullptr, &length, nullptr) != 0 ||
      length != config.public_key.size()) {
    return ConfigError{"LEAP_BOT_PUBLIC_KEY must be the application's public key: 64 hex digits."};
  }

  if (const auto listen = value_of(lookup, "LEAP_BOT_LISTEN"); !listen.empty()) {
    if (!parse_listen(listen, config)) {
      return ConfigError{
          "LEAP_BOT_LISTEN must be an address and a port, such as 127.0.0.1:8787 "
          "or [::1]:8787."};
    }
  }

  if (const auto redis = value_of(lookup, "LEAP_BOT_REDIS_URL"); !redis.empty()) {
    // The value is not repeated: it may hold the password.
    auto parsed = parse_redis_url(redis);
    if (const auto* error = std::get_if<RedisUrlError>(&parsed)) {
      return ConfigError{
          "LEAP_BOT_REDIS_URL must be redis://[:password@]host:port/db: " + error->reason + "."};
    }
    config.redis = std::get<RedisEndpoint>(std::move(parsed));
  }
  return config;
}

}  // namespace leap_bot
