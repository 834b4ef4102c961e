// The signature check: Ed25519 over timestamp + raw body, and the five-minute window.
#include "leap_bot/signature.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <map>
#include <string>

#include "fake_discord.hpp"
#include "leap_bot/config.hpp"

namespace leap_bot {
namespace {

// A fixed key pair: the stand-in signs as Discord would.
constexpr const char* kSeed = "0101010101010101010101010101010101010101010101010101010101010101";
// Seconds since the epoch, handed to the checks below as the current time. The accepted window is
// therefore 1799999700 to 1800000300, whatever the machine's clock says.
constexpr long long kNow = 1'800'000'000;

class SignatureCheckTest : public ::testing::Test {
 protected:
  // The checker gets the public half of the pair that signs, so whatever discord signs verifies
  // unless a test alters it.
  SignatureCheckTest() : discord(std::string(kSeed)), check(key_of(discord.public_key_hex())) {}

  // Turns the hex key into 32 bytes by running read_config itself, with just the two variables set
  // that serve mode insists on. If the configuration were refused, std::get would throw and the
  // test would fail while its fixture is built.
  static std::array<unsigned char, 32> key_of(const std::string& hex) {
    const auto config = read_config(Mode::serve, [&](const char* name) -> const char* {
      // The returned pointer refers into the caller's string, which outlives the read_config call.
      // A null pointer means the variable is not set.
      if (std::string_view(name) == "LEAP_BOT_PUBLIC_KEY") return hex.c_str();
      if (std::string_view(name) == "LEAP_BOT_APPLICATION_ID") return "1";
      return nullptr;
    });
    return std::get<Config>(config).public_key;
  }
  // Fixes the time at kNow, so a verdict depends on the three texts alone.
  Verdict verdict(const std::string& signature, const std::string& timestamp,
                  const std::string& body) const {
    return check.check(signature, timestamp, body,
                       std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
  }

  // Must stay declared before check: members are built in this order, and check reads its key from
  // discord.
  fake_discord::FakeDiscord discord;
  SignatureCheck check;
};

TEST_F(SignatureCheckTest, AcceptsOnlyTheSignatureOfTheseExactBytes) {
  const std::string body = R"({"type":1})";
  const std::string stamp = std::to_string(kNow);
  const std::string good = discord.sign(stamp, body);
  EXPECT_EQ(verdict(good, stamp, body), Verdict::accepted);

  // Swaps one digit for another valid one, so the text is still 128 hex digits and only the
  // signature's value is wrong.
  std::string flipped = good;
  flipped[10] = flipped[10] == '0' ? '1' : '0';
  // A well-formed signature over the very same bytes, made with a different key pair.
  const std::string other_key = fake_discord::FakeDiscord(std::string(64, '2')).sign(stamp, body);
  struct Case {
    const char* what;
    std::string signature, timestamp, body;
    Verdict expected;
  };
  // Each row changes one thing in the accepted call above. A signature is 64 bytes, or 128 hex
  // digits, so 126 digits are one byte short. The added space leaves the JSON's meaning alone but
  // not its bytes, which is why the raw body must be checked before any parsing. The changed
  // timestamp is one second off, well within the window, so it is refused because the signature
  // covers it and not because of its age.
  const Case cases[] = {
      {"no signature", "", stamp, body, Verdict::missing},
      {"no timestamp", good, "", body, Verdict::missing},
      {"not hex", std::string(128, 'z'), stamp, body, Verdict::bad_signature},
      {"too short", good.substr(0, 126), stamp, body, Verdict::bad_signature},
      {"one digit off", flipped, stamp, body, Verdict::bad_signature},
      {"another key", other_key, stamp, body, Verdict::bad_signature},
      {"changed body", good, stamp, R"({"type":2})", Verdict::bad_signature},
      {"body with a space more", good, stamp, body + " ", Verdict::bad_signature},
      {"changed timestamp", good, std::to_string(kNow + 1), body, Verdict::bad_signature},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verdict(c.signature, c.timestamp, c.body), c.expected) << c.what;
  }
}

TEST_F(SignatureCheckTest, RefusesTimestampsMoreThanFiveMinutesAway) {
  const std::string body = R"({"type":1})";
  struct Case {
    std::string timestamp;
    Verdict expected;
  };
  // Both ends belong to the window: 300 seconds either way passes, 301 does not. Text that is no
  // plain whole number counts as stale too. The row ending in .5 begins with exactly kNow, so a
  // parser that stopped at the dot would let it through.
  const Case cases[] = {
      {std::to_string(kNow - 300), Verdict::accepted},
      {std::to_string(kNow + 300), Verdict::accepted},
      {std::to_string(kNow - 301), Verdict::stale},
      {std::to_string(kNow + 301), Verdict::stale},
      {"0", Verdict::stale},
      {"99999999999999999999999", Verdict::stale},  // beyond 64 bits
      {"-1800000000", Verdict::stale},
      {"1800000000.5", Verdict::stale},
  };
  for (const auto& c : cases) {
    // Each timestamp is signed as it stands, so the signature is right in every row and only the
    // timestamp can cause a refusal.
    EXPECT_EQ(verdict(discord.sign(c.timestamp, body), c.timestamp, body), c.expected)
        << c.timestamp;
  }
}

TEST(ReadConfig, NamesTheVariableThatIsWrong) {
  // Only the start of the message is compared, enough to pin down the variable and the kind of
  // fault while the rest of the wording stays free.
  struct Case {
    Mode mode;
    std::map<std::string, std::string> environment;
    std::string expected_start;  // empty: accepted
  };
  const std::string key(64, 'a');
  // Serve mode needs the public key and register mode the token; both need the application id. The
  // id is judged before the key: the row with a malformed id has no key either, yet the id is
  // reported. The short key has 62 digits, while the one made of g has the right length but is not
  // hex. Port 70000 is above 65535, and -0 would pass a parser that accepts signs. A line break in
  // the token could start a new header line in an HTTP request.
  const Case cases[] = {
      {Mode::serve, {{"LEAP_BOT_PUBLIC_KEY", key}}, "LEAP_BOT_APPLICATION_ID is not set"},
      {Mode::serve, {{"LEAP_BOT_APPLICATION_ID", "12"}}, "LEAP_BOT_PUBLIC_KEY is not set"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"}, {"LEAP_BOT_PUBLIC_KEY", key.substr(2)}},
       "LEAP_BOT_PUBLIC_KEY must be"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"}, {"LEAP_BOT_PUBLIC_KEY", std::string(64, 'g')}},
       "LEAP_BOT_PUBLIC_KEY must be"},
      {Mode::serve, {{"LEAP_BOT_APPLICATION_ID", "12/../x"}}, "LEAP_BOT_APPLICATION_ID must be"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_PUBLIC_KEY", key},
        {"LEAP_BOT_LISTEN", "localhost"}},
       "LEAP_BOT_LISTEN must be"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_PUBLIC_KEY", key},
        {"LEAP_BOT_LISTEN", "127.0.0.1:70000"}},
       "LEAP_BOT_LISTEN must be"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_PUBLIC_KEY", key},
        {"LEAP_BOT_API_URL", "ftp://x"}},
       "LEAP_BOT_API_URL must start"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_PUBLIC_KEY", key},
        {"LEAP_BOT_LISTEN", "127.0.0.1:-0"}},
       "LEAP_BOT_LISTEN must be"},
      {Mode::register_commands,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_TOKEN", "secret"},
        {"LEAP_BOT_API_URL", "https://"}},
       "LEAP_BOT_API_URL must name a host"},
      {Mode::serve,
       {{"LEAP_BOT_APPLICATION_ID", "12"},
        {"LEAP_BOT_PUBLIC_KEY", key},
        {"LEAP_BOT_API_URL", "http:///api/v10"}},
       "LEAP_BOT_API_URL must name a host"},
      {Mode::register_commands, {{"LEAP_BOT_APPLICATION_ID", "12"}}, "LEAP_BOT_TOKEN is not set"},
      {Mode::register_commands,
       {{"LEAP_BOT_APPLICATION_ID", "12"}, {"LEAP_BOT_TOKEN", "a\r\nX-Evil: 1"}},
       "LEAP_BOT_TOKEN holds a control character"},
      {Mode::serve, {{"LEAP_BOT_APPLICATION_ID", "12"}, {"LEAP_BOT_PUBLIC_KEY", key}}, ""},
      {Mode::register_commands,
       {{"LEAP_BOT_APPLICATION_ID", "12"}, {"LEAP_BOT_TOKEN", "secret"}},
       ""},
  };
  for (const auto& c : cases) {
    const auto read = read_config(c.mode, [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    if (c.expected_start.empty()) {
      // The text after << is evaluated only when the expectation fails, so std::get does not throw
      // for an accepted configuration.
      EXPECT_TRUE(std::holds_alternative<Config>(read)) << std::get<ConfigError>(read).message;
    } else {
      // ASSERT leaves the test here on failure, which keeps the std::get calls below from throwing
      // on the wrong alternative.
      ASSERT_TRUE(std::holds_alternative<ConfigError>(read)) << c.expected_start;
      EXPECT_TRUE(std::get<ConfigError>(read).message.starts_with(c.expected_start))
          << std::get<ConfigError>(read).message;
      // A refusal may name the variable but must not repeat the token's value, even when another
      // variable is the one at fault.
      if (c.environment.count("LEAP_BOT_TOKEN")) {
        EXPECT_EQ(std::get<ConfigError>(read).message.find(c.environment.at("LEAP_BOT_TOKEN")),
                  std::string::npos);
      }
    }
  }
}

TEST(ReadConfig, ReadsListenAddressAndApiUrl) {
  const std::map<std::string, std::string> environment = {
      {"LEAP_BOT_APPLICATION_ID", "12"},
      {"LEAP_BOT_PUBLIC_KEY", std::string(64, '0')},
      {"LEAP_BOT_LISTEN", "[::1]:9000"},
      {"LEAP_BOT_API_URL", "http://127.0.0.1:5/api/v10/"}};
  const auto read = read_config(Mode::serve, [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
  const auto& config = std::get<Config>(read);
  // The brackets only separate an IPv6 address from its port, and the host is kept without them.
  EXPECT_EQ(config.listen_host, "::1");
  EXPECT_EQ(config.listen_port, 9000);
  // The trailing slash is dropped, so a path that starts with a slash can be appended without
  // doubling it.
  EXPECT_EQ(config.api_url, "http://127.0.0.1:5/api/v10");
}

}  // namespace
}  // namespace leap_bot
