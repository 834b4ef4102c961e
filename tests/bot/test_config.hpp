#ifndef LEAP_TESTS_BOT_TEST_CONFIG_HPP
#define LEAP_TESTS_BOT_TEST_CONFIG_HPP

#include <string>
#include <string_view>
#include <variant>

#include "fake_discord.hpp"
#include "leap_bot/config.hpp"

namespace leap_bot::testing {

// The configuration of a bot serving the stand-in's application; its webhooks go nowhere real.
inline Config config_for(const fake_discord::FakeDiscord& discord) {
  const std::string key = discord.public_key_hex();
  auto read = read_config(Mode::serve, [&](const char* name) -> const char* {
    if (std::string_view(name) == "LEAP_BOT_PUBLIC_KEY") return key.c_str();
    if (std::string_view(name) == "LEAP_BOT_APPLICATION_ID") return fake_discord::APPLICATION_ID;
    return nullptr;
  });
  auto config = std::get<Config>(read);
  config.api_url = "https://api.test/v10";
  return config;
}

}  // namespace leap_bot::testing

#endif  // LEAP_TESTS_BOT_TEST_CONFIG_HPP
