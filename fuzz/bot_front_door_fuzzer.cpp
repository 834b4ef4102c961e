// The bot's front door: a request's signature headers and raw body through Bot::handle (with a key
// the fuzzer holds, so that some inputs pass the check), what autocomplete offers from the market
// data, the webhook deliveries and retry_wait on Discord's replies, and read_config on the
// environment. Time, Discord and the market data are fakes: nothing sleeps, nothing leaves.
//
// An input is parts split by NUL bytes:
//   0 control bytes  1 signature header  2 timestamp header  3 body
//   4 Discord's reply body  5 its Retry-After header  6 market expirations, "date dte" lines
//   7..11 LEAP_BOT_APPLICATION_ID, _API_URL, _TOKEN, _PUBLIC_KEY, _LISTEN
// Part 6 also serves as leap-bot's command line, its words split at spaces.
#include <sodium.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_checks.hpp"
#include "leap_bot/bot.hpp"
#include "leap_bot/command_line.hpp"
#include "leap_bot/config.hpp"
#include "leap_bot/interaction.hpp"
#include "leap_bot/webhook.hpp"

using leap_fuzz::require;
using nlohmann::json;

namespace {

constexpr long long kNow = 1767225600;  // 2026-01-01, the wall clock's fixed "now"
constexpr const char* kApplicationId = "7";
constexpr const char* kApiUrl = "https://api.test/v10";

// Keeps two times apart: now() moves on only through sleep_for, while wall_now() stays at kNow.
// Signature timestamps are therefore judged against the same moment for every input, however far
// the other time has been pushed.
class FixedClock final : public leap_bot::Clock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::chrono::system_clock::time_point wall_now() const override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(kNow));
  }
  // Adds the wait to the time instead of waiting, so retries that span a token's whole life run
  // through without real delay.
  bool sleep_for(Duration duration) override {
    std::lock_guard lock(mutex_);
    now_ += duration;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  TimePoint now_{std::chrono::hours(1000)};
};

// Answers every request with the reply the current input chose, and keeps what was sent.
class ScriptedDiscord final : public leap_bot::WebhookTransport {
 public:
  leap_bot::WebhookReply send(const leap_bot::WebhookRequest& request) override {
    std::lock_guard lock(mutex_);
    sent.push_back(request);
    // The checks read only the method, the URL and the payload, so the kept copy lets go of its
    // attachment; a persistent fault can leave thousands of these copies.
    sent.back().attachment = nullptr;
    return reply;
  }
  // Guards both sent and reply: send() may run while the fuzz entry point is resetting or copying
  // them.
  std::mutex mutex_;
  std::vector<leap_bot::WebhookRequest> sent;
  leap_bot::WebhookReply reply;
};

// What the bot's two services answer with. Each input writes it and the service callbacks read it,
// both under the mutex; messages is how many messages a command's answer has.
struct Market {
  std::mutex mutex;
  leap::ExpirationsAnswer expirations;
  std::size_t messages = 1;
};

struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

// The seed is constant, so the same input gets the same signature in every run and a finding can
// be replayed. sodium_init gives 1 when the library is already set up, hence the test for >= 0.
KeyPair fixed_keys() {
  require(sodium_init() >= 0, "libsodium starts");
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  seed.fill(0x5a);
  KeyPair keys;
  crypto_sign_seed_keypair(keys.public_key.data(), keys.secret_key.data(), seed.data());
  return keys;
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL, so the buffer has one byte more than the digits and
  // pop_back takes it off again: a 64-byte signature gives 129 bytes, then 128 characters.
  std::string text(2 * size + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

// Signs the timestamp with the body directly behind it, no separator between them, and gives the
// detached Ed25519 signature in lower-case hex, as the signature header carries it.
std::string sign(const KeyPair& keys, std::string_view timestamp, std::string_view body) {
  const std::string message = std::string(timestamp) + std::string(body);
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       keys.secret_key.data());
  return hex(signature.data(), signature.size());
}

struct Harness {
  Harness() : keys(fixed_keys()), bot(config(), clock, discord, services()) {}

  leap_bot::Config config() const {
    leap_bot::Config config;
    config.public_key = keys.public_key;
    config.application_id = kApplicationId;
    config.api_url = kApiUrl;
    return config;
  }
  leap_bot::BotServices services() {
    return {[this](const leap_bot::CommandRequest& request) {
              std::lock_guard lock(market.mutex);
              leap_bot::Answer answer;
              for (std::size_t i = 0; i < market.messages; ++i) {
                answer.push_back({"answer to " + leap_bot::request_key(request), {}});
              }
              return answer;
            },
            [this](const std::string&) {
              std::lock_guard lock(market.mutex);
              return market.expirations;
            }};
  }
  // Polls in real time, as the fake clock says nothing about the bot's progress. The limit of five
  // seconds turns a delivery that never ends into a finding instead of a hang.
  void wait_until_idle() {
    // A persistent fault is retried for the token's life: thousands of tries on this clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (bot.in_flight() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    require(bot.in_flight() == 0, "accepted commands are delivered");
  }

  // The order of these members matters. config() reads keys while the bot is being constructed,
  // and the bot is handed the clock, the transport and callbacks that use market. Being last, it
  // is built after all of them and destroyed before them.
  KeyPair keys;
  FixedClock clock;
  ScriptedDiscord discord;
  Market market;
  leap_bot::Bot bot;
};

// Cuts at NUL bytes into exactly twelve views, so callers can index any part without a check: an
// input with two NULs gives three parts and nine empty ones. With more than eleven NULs the last
// part keeps the rest, NULs included. The views point into the input and hold no copy.
std::vector<std::string_view> split(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 11) {
    const auto end = input.find('\0');
    parts.push_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  if (parts.size() == 11) parts.push_back(input);
  parts.resize(12);
  return parts;
}

// Counts UTF-8 characters by leaving out continuation bytes, those of the form 10xxxxxx, because
// the limits checked with it are in characters: an e with an acute accent is two bytes and counts
// once.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Discord's rule, read here on its own: decimal digits only, within five minutes of now.
bool timestamp_in_window(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  long long seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  // Both ends count: 1767225300 and 1767225900 are still inside the window.
  return seconds >= kNow - 300 && seconds <= kNow + 300;
}

// Reads at most 60 lines and skips one with no space, an empty date, a date longer than 10 bytes
// or no number behind the space. The date's form is not checked, so odd text gets through to
// autocomplete. With failed set, the message comes along with whatever expirations were read.
leap::ExpirationsAnswer read_market(std::string_view lines, bool failed) {
  leap::ExpirationsAnswer answer;
  answer.price = 100;
  if (failed) answer.message = "No options are listed for this symbol.";
  while (!lines.empty() && answer.expirations.size() < 60) {
    const auto end = std::min(lines.find('\n'), lines.size());
    const auto line = lines.substr(0, end);
    // The last line may have no newline; then end + 1 is past the end, and remove_prefix beyond
    // the view's size is undefined, hence the min.
    lines.remove_prefix(std::min(end + 1, lines.size()));
    const auto space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 10) continue;
    int dte = 0;
    const auto number = line.substr(space + 1);
    if (std::from_chars(number.data(), number.data() + number.size(), dte).ec != std::errc())
      continue;
    answer.expirations.emplace_back(std::string(line.substr(0, space)), dte);
  }
  return answer;
}

void check_retry_wait(const leap_bot::WebhookReply& reply) {
  const auto wait = leap_bot::retry_wait(reply);
  require(wait >= std::chrono::milliseconds(0) && wait <= std::chrono::seconds(60),
          "retry_wait within 0..60 s");
  // Parsing without exceptions gives a discarded value for text that is not JSON; is_object() is
  // then false and the body counts as asking for nothing.
  const auto body = json::parse(reply.body, nullptr, false);
  const bool asked =
      body.is_object() && body.contains("retry_after") && body["retry_after"].is_number();
  if (!asked && !reply.retry_after_header) {
    require(wait == std::chrono::seconds(1), "no wait asked for: one second");
  }
  // A wait in the body is checked whether or not there is a header too, so the body has to win
  // over the header. For 0.25 the wait must be 250 or 251 ms. A number outside 0 to 60, or a
  // header alone, is held only to the general bounds above.
  if (asked) {
    const double seconds = body["retry_after"].get<double>();
    if (seconds >= 0 && seconds <= 60) {
      const auto waited = static_cast<double>(wait.count());
      require(waited >= seconds * 1000 && waited <= seconds * 1000 + 1,
              "the asked wait, rounded up to a millisecond");
    }
  }
}

// leap-bot's command line, its words taken from a part split at spaces.
void check_command_line(std::string_view text) {
  std::vector<std::string> arguments;
  // The test is <=, so empty words are kept: an empty text gives one empty argument, and a text
  // ending in a space gives an empty one at the end. The parser has to cope with both.
  for (std::size_t at = 0; at <= text.size() && arguments.size() < 8;) {
    const auto end = std::min(text.find(' ', at), text.size());
    arguments.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  const bool asks_help = std::any_of(arguments.begin(), arguments.end(),
                                     [](const auto& a) { return a == "--help" || a == "-h"; });
  const auto line = leap_bot::parse_command_line(arguments);
  require(std::holds_alternative<leap_bot::ShowHelp>(line) == asks_help,
          "help exactly when asked for");
  if (const auto* error = std::get_if<leap_bot::CommandLineError>(&line)) {
    require(!error->problem.empty(), "a usage error says what is wrong");
  } else if (const auto* invocation = std::get_if<leap_bot::Invocation>(&line)) {
    require(invocation->guild.empty() || (invocation->mode == leap_bot::Mode::register_commands &&
                                          leap_bot::is_snowflake(invocation->guild)),
            "a guild only when registering, and as digits");
  }
}

// Takes the five values in the order of kNames; the checks below pick texts by that index, so the
// two must stay in step. Either read_config refuses with a named variable, or the configuration it
// gives is compared with the texts it came from.
void check_config(std::span<const std::string_view> values, bool registering) {
  static constexpr const char* kNames[] = {"LEAP_BOT_APPLICATION_ID", "LEAP_BOT_API_URL",
                                           "LEAP_BOT_TOKEN", "LEAP_BOT_PUBLIC_KEY",
                                           "LEAP_BOT_LISTEN"};
  std::array<std::string, 5> texts;
  // As the environment holds them: up to the first NUL.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = std::string(values[i].substr(0, values[i].find('\0')));
  }
  const auto read =
      leap_bot::read_config(registering ? leap_bot::Mode::register_commands : leap_bot::Mode::serve,
                            [&](const char* name) -> const char* {
                              // An empty text is reported as a variable that is not set. The
                              // pointers given out lead into texts, which outlives the read_config
                              // call.
                              for (std::size_t i = 0; i < texts.size(); ++i) {
                                if (std::string_view(name) == kNames[i])
                                  return texts[i].empty() ? nullptr : texts[i].c_str();
                              }
                              return nullptr;
                            });
  if (const auto* error = std::get_if<leap_bot::ConfigError>(&read)) {
    require(error->message.starts_with("LEAP_BOT_"), "a configuration error names its variable");
    return;
  }
  const auto& config = std::get<leap_bot::Config>(read);
  require(leap_bot::is_snowflake(config.application_id) && config.application_id == texts[0],
          "the application id as given, digits");
  const bool https = config.api_url.starts_with("https://");
  require(https || config.api_url.starts_with("http://"), "the API is reached over http(s)");
  const auto host = std::string_view(config.api_url).substr(https ? 8 : 7);
  require(!host.empty() && host.front() != '/', "a host follows the scheme");
  require(!config.api_url.ends_with('/'), "the API URL has no trailing slash");
  // Registering is held to its token only; the public key and the listening port are checked just
  // for serving.
  if (registering) {
    require(
        !config.token.empty() &&
            std::none_of(config.token.begin(), config.token.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
        "the token fits in a header line");
    return;
  }
  // hex() writes lower-case digits while the variable may use upper case, so the text is lowered
  // before the two are compared.
  std::string key = texts[3];
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  require(hex(config.public_key.data(), config.public_key.size()) == key,
          "the public key is the 64 hex digits given");
  require(config.listen_port >= 0 && config.listen_port <= 65535, "a port number");
  if (!texts[4].empty()) {
    // Without a colon rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken as the
    // port: "8080" and "host:8080" both leave "8080".
    const auto port = std::string_view(texts[4]).substr(texts[4].rfind(':') + 1);
    require(!port.empty() &&
                std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }),
            "the port is written in decimal digits");
  }
}

// Holds an answer with status 200 against the interaction that caused it; sent is null when the
// body did not read as one, which is itself a failure here. A field missing under at() throws, and
// the uncaught exception is reported like a failed require.
void check_answer_body(const leap_bot::HttpAnswer& answer, const leap_bot::Interaction* sent) {
  require(leap_fuzz::valid_utf8(answer.body), "the answer is UTF-8");
  const auto body = json::parse(answer.body, nullptr, false);
  require(body.is_object() && body.contains("type") && body["type"].is_number_integer(),
          "the answer is an object with a type");
  const int type = body["type"].get<int>();
  require(type == 1 || type == 4 || type == 5 || type == 8, "PONG, message, deferred or choices");
  require(sent != nullptr, "an answer only to an interaction that reads");
  // Equality of the two tests covers both directions: a PING answered otherwise fails, and so does
  // a PONG to anything else.
  require((type == 1) == (sent->type == 1), "PONG answers PING, and only PING");
  if (type == 4) {
    const auto& data = body.at("data");
    require(data.at("flags") == 64, "a message now is ephemeral");
    require(data.at("allowed_mentions").at("parse").empty(), "a message now pings nobody");
    require(characters(data.at("content").get<std::string>()) <= 2000, "a message of 2000 at most");
  }
  if (type == 8) {
    require(sent->type == 4, "choices answer an autocomplete");
    const auto& choices = body.at("data").at("choices");
    require(choices.is_array() && choices.size() <= 25, "25 choices at most");
    for (const auto& choice : choices) {
      const auto name = choice.at("name").get<std::string>();
      const auto value = choice.at("value").get<std::string>();
      require(!value.empty() && characters(name) <= 100 && characters(value) <= 100,
              "a choice's name and value of 1 to 100 characters");
      require(name.starts_with(value + " ("), "a choice names its date");
    }
  }
  if (type == 5) require(sent->type == 2, "deferred answers a command");
}

// Checks what was posted for a deferred command. The status alone decides how many requests are
// right, since every try of one input gets the same reply.
void check_deliveries(const std::vector<leap_bot::WebhookRequest>& sent,
                      const leap_bot::Interaction& interaction, std::size_t messages, int status) {
  if (status == 429 || status == 0 || status >= 500) {
    // A fault that persists: the first message is tried again until the token's time is up,
    // at least a tenth of a second apart (a second for the 5xx), and then given up.
    const auto tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(leap_bot::GIVE_UP_AFTER).count() /
        100;
    require(sent.size() >= 2, "a persistent fault is retried");
    // The one more is the first try, which has no wait before it: a limit of 10 minutes would be
    // 6000 tenths and allow 6001 requests.
    require(sent.size() <= static_cast<std::size_t>(tenths) + 1, "retries are spaced out");
  } else {
    // After a 2xx each message goes out once; 302, 400, 401 and 404 end the delivery at its first
    // request, so the later messages are never sent.
    const std::size_t expected = status >= 200 && status < 300 ? messages : 1;
    require(sent.size() == expected, "one try per message, none after a refusal");
  }
  const std::string webhook =
      std::string(kApiUrl) + "/webhooks/" + kApplicationId + "/" + interaction.token;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    // Three messages that get through are one PATCH and two POSTs. Under any other status the
    // first message never arrives, so every request is still the edit of the original.
    const bool first = i == 0 || status < 200 || status >= 300;
    require(sent[i].method == (first ? "PATCH" : "POST"), "edit first, then follow-ups");
    require(sent[i].url == (first ? webhook + "/messages/@original" : webhook),
            "the interaction's own webhook");
    const auto payload = json::parse(sent[i].payload_json, nullptr, false);
    require(payload.is_object() && payload.at("allowed_mentions").at("parse").empty(),
            "a delivered message pings nobody");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built at the first input and kept for all later ones, so the bot's state carries over;
  // whatever could make one input depend on another has to be reset below.
  static Harness harness;
  const auto parts = split(std::string_view(reinterpret_cast<const char*>(data), size));
  // Missing control bytes stay 0, so an empty first part means a valid signature, serving mode,
  // one message and status 200. Byte 0 holds the signing mode, the registering bit and the message
  // count, byte 1 the status, byte 2 the market failure, byte 3 the character to spoil.
  std::array<std::uint8_t, 4> control{};
  std::copy_n(parts[0].begin(), std::min(parts[0].size(), control.size()), control.begin());
  const int signing = control[0] & 3;
  const bool registering = (control[0] & 4) != 0;
  // The shift binds before the mask, so this is bits 3 and 4, folded to 1 to 3 messages: 0x08
  // gives 2, 0x10 gives 3, and 0x18 wraps round to 1.
  const std::size_t messages = 1 + (control[0] >> 3 & 3) % 3;
  static constexpr int kStatuses[] = {200, 204, 429, 500, 0, 404, 401, 400, 302, 503};
  const int status = kStatuses[control[1] % std::size(kStatuses)];

  leap_bot::WebhookReply reply{status, std::string(parts[4]), std::nullopt};
  double header = 0;
  // from_chars takes a leading number and also reads "inf" and "nan", so retry_wait must keep its
  // bounds for those as well. Text that is no number, or one out of range, leaves the header
  // unset.
  if (std::from_chars(parts[5].data(), parts[5].data() + parts[5].size(), header).ec ==
      std::errc()) {
    reply.retry_after_header = header;
  }
  check_retry_wait(reply);
  check_config(std::span(parts).subspan(7, 5), registering);
  check_command_line(parts[6]);

  // Caches, the rate limit and the interactions already answered start afresh for each input.
  harness.clock.sleep_for(leap_bot::INTERACTION_MEMORY + std::chrono::minutes(1));
  {
    std::lock_guard lock(harness.market.mutex);
    harness.market.expirations = read_market(parts[6], (control[2] & 1) != 0);
    harness.market.messages = messages;
  }
  {
    std::lock_guard lock(harness.discord.mutex_);
    // The reply has to be in place before handle() is called, since a delivery may ask for it at
    // once; clearing sent here leaves only this input's requests for the checks.
    harness.discord.reply = reply;
    harness.discord.sent.clear();
  }

  const std::string_view body = parts[3];
  // Mode 0 supplies the current time itself, so that any body gets past the signature check and
  // the fuzzer can work on what lies behind it.
  std::string timestamp = signing == 0 ? std::to_string(kNow) : std::string(parts[2]);
  std::string signature;
  bool passes = false;
  switch (signing) {
    case 0:
      signature = sign(harness.keys, timestamp, body);
      passes = true;
      break;
    case 1:
      signature = sign(harness.keys, timestamp, body);
      // The signature is right for whatever timestamp the input holds, so only the time window
      // decides.
      passes = timestamp_in_window(timestamp);
      break;
    case 2:
      // The header is taken as it stands. passes stays false, as arbitrary bytes are not expected
      // to form a valid signature.
      signature = std::string(parts[1]);
      break;
    default:
      signature = sign(harness.keys, timestamp, body);
      // Spoils one of the 128 characters by its lowest bit: '0' becomes '1', which is another
      // signature, while 'f' becomes 'g', which is no hex at all. Both must be refused. A control
      // byte of 130 picks index 2.
      signature[control[3] % signature.size()] ^= 1;  // '0'..'9' and 'a'..'f' stay hex or not
      break;
  }

  const auto answer = harness.bot.handle(signature, timestamp, body);
  // A deferred answer comes back before its messages are posted, so sent is complete only after
  // this wait. It also keeps a late delivery from running into the next input.
  harness.wait_until_idle();
  std::vector<leap_bot::WebhookRequest> sent;
  {
    std::lock_guard lock(harness.discord.mutex_);
    sent = harness.discord.sent;
  }

  require(answer.status == 200 || answer.status == 400 || answer.status == 401, "200, 400 or 401");
  // Checked in both directions: a request that fails the check must get 401, and one that passes
  // must not, even if its body is nonsense; that case is left to 400.
  require((answer.status == 401) == !passes, "401 exactly when the signature or its time fails");
  if (answer.status != 200) {
    require(answer.body.empty(), "a refusal has no body");
    require(sent.empty(), "nothing is posted for a refused request");
    return 0;
  }
  // Reads the body a second time, apart from the bot, to learn what was asked. check_answer_body
  // requires the pointer to be set, which the dereference for type 5 relies on.
  const auto parsed = leap_bot::parse_interaction(body);
  const auto* interaction = std::get_if<leap_bot::Interaction>(&parsed);
  check_answer_body(answer, interaction);
  const int type = json::parse(answer.body)["type"].get<int>();
  if (type == 5) {
    check_deliveries(sent, *interaction, messages, status);
  } else {
    // A PONG, an immediate message and autocomplete choices travel in the response itself, so a
    // webhook request beside them would be a second answer.
    require(sent.empty(), "nothing is posted for an answer given at once");
  }
  return 0;
}
