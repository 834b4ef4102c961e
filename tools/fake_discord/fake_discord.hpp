#ifndef LEAP_TOOLS_FAKE_DISCORD_HPP
#define LEAP_TOOLS_FAKE_DISCORD_HPP

#include <array>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A local stand-in for Discord: it holds an application's key pair, signs interactions and posts
// them to a bot as Discord does, and serves the webhook and command endpoints of the API on
// loopback, recording every call. Webhook answers can be scripted (429, 5xx, 404, slow, late).
// GET @original returns the last accepted edit of the token.
namespace fake_discord {

inline constexpr const char* APPLICATION_ID = "1100000000000000001";

struct UploadedFile {
  std::string field;  // "files[0]"
  std::string filename;
  std::string content_type;
  std::string bytes;
};

struct RecordedCall {
  std::string method;  // PATCH, POST, PUT
  std::string kind;    // "edit" (@original), "followup", "commands"
  std::string application_id;
  std::string token;  // of the interaction; empty for "commands"
  std::string guild_id;
  std::string authorization;  // the header, for "commands"
  std::string user_agent;     // the header
  nlohmann::json payload;     // the JSON body, or payload_json of a multipart body
  std::optional<UploadedFile> file;
  int status = 0;  // what the stand-in answered
  std::chrono::steady_clock::time_point at;
};

// An answer the stand-in gives instead of 200, for the next webhook call that matches.
struct ScriptedReply {
  int status = 200;
  std::string body;
  std::optional<std::string> retry_after_header;
  int delay_ms = 0;
  // The call is recorded (and, with a 2xx, the message kept) as it arrives, before the delay:
  // Discord did the work, only its answer is late.
  bool recorded_before_delay = false;
};

// The faults of `fake_discord serve --fault`, for the next webhook calls of any token, in order:
//   429[=SECONDS]  rate limited, asking for SECONDS (default 1) in retry_after and Retry-After
//   NNN            another status (400 to 599), e.g. 500, 503, 404
//   slow=MS        answered 200 after MS milliseconds, the message kept when answered
//   late=MS        the message kept at once, its 200 answered after MS milliseconds
// each followed by an optional :COUNT (default 1): "429=2.5:3", "500:2", "late=33000". Throws
// std::invalid_argument naming what is wrong.
std::vector<ScriptedReply> parse_fault(std::string_view fault);

struct Sent {
  int status = 0;  // 0: no answer
  std::string body;
  std::chrono::microseconds elapsed{0};
};

class FakeDiscord {
 public:
  // A new key pair, or the one of a 32-byte seed (hex).
  explicit FakeDiscord(std::optional<std::string> seed_hex = std::nullopt);
  ~FakeDiscord();
  FakeDiscord(const FakeDiscord&) = delete;
  FakeDiscord& operator=(const FakeDiscord&) = delete;

  // Serves the API on 127.0.0.1 (port 0: a free one).
  void start(int port = 0);
  void stop();
  std::string api_url() const;  // http://127.0.0.1:PORT/api/v10
  std::string public_key_hex() const;
  std::string seed_hex() const;

  // Ed25519 over timestamp + body, as hex.
  std::string sign(std::string_view timestamp, std::string_view body) const;

  // Posts a signed interaction (timestamp: now, unless given) to the bot's endpoint URL.
  Sent send(const std::string& endpoint_url, const nlohmann::json& interaction,
            std::optional<long long> timestamp = std::nullopt) const;

  // The next webhook calls (of `token`, or of any when it is empty) get these answers in order.
  void script(const std::string& token, std::vector<ScriptedReply> replies);

  std::vector<RecordedCall> calls() const;
  std::vector<RecordedCall> calls_for(const std::string& token) const;
  // GETs of @original (what a bot reads back), which calls() leaves out.
  std::size_t read_backs(const std::string& token) const;
  // Waits until `token` has at least `count` accepted (2xx) messages; false after `timeout`.
  bool wait_for_messages(const std::string& token, std::size_t count,
                         std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Interactions as Discord sends them.
nlohmann::json ping_interaction();
struct CommandOption {
  std::string name;
  nlohmann::json value;  // a string (3), an integer (4) or a number (10)
  int type = 3;
  bool focused = false;
};
nlohmann::json command_interaction(const std::string& id, const std::string& token,
                                   const std::string& user_id, const std::string& name,
                                   const std::vector<CommandOption>& options);
nlohmann::json autocomplete_interaction(const std::string& id, const std::string& token,
                                        const std::string& user_id, const std::string& name,
                                        const std::vector<CommandOption>& options);

// Accepted messages of a token, in the order they were accepted.
std::vector<RecordedCall> accepted(const std::vector<RecordedCall>& calls);

}  // namespace fake_discord

#endif  // LEAP_TOOLS_FAKE_DISCORD_HPP
