#ifndef LEAP_BOT_WEBHOOK_HPP
#define LEAP_BOT_WEBHOOK_HPP

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "leap_bot/clock.hpp"
#include "leap_bot/message.hpp"

namespace leap_bot {

// One HTTP request to a webhook. `url` holds the interaction token: never log it.
struct WebhookRequest {
  std::string method;  // PATCH (edit @original), POST (follow-up), GET (read @original back)
  std::string url;
  std::string payload_json;                // empty for GET
  const Attachment* attachment = nullptr;  // sent as multipart files[0] beside payload_json
  // How long the call may take once connected: to send the request and get its answer.
  std::chrono::milliseconds answer_wait{std::chrono::seconds(30)};
};

struct WebhookReply {
  int status = 0;  // 0: no answer (connection failed, timed out, reset)
  std::string body;
  std::optional<double> retry_after_header;  // seconds
  // With no answer: true when the whole request went out, so Discord may have acted on it;
  // false when it surely did not (no connection, the request not written to the end).
  bool sent_without_answer = false;
};

// Thread-safe implementations only: deliveries of different interactions share one.
class WebhookTransport {
 public:
  virtual ~WebhookTransport() = default;
  virtual WebhookReply send(const WebhookRequest& request) = 0;
};

// An interaction's token lasts 15 minutes from its arrival; no call starts after 14, so that
// the last one still has the token's last minute to be answered in.
inline constexpr std::chrono::minutes TOKEN_LIFE{15};
inline constexpr std::chrono::minutes GIVE_UP_AFTER{14};
// Waits after a 5xx or a call that did not get through: doubling from the first, up to the
// longest, for as long as the token lives.
inline constexpr std::chrono::seconds FIRST_RETRY_WAIT{1};
inline constexpr std::chrono::seconds LONGEST_RETRY_WAIT{30};

// How long a call waits for Discord's answer. An edit that got none is read back before it is
// sent again; a follow-up cannot be read back, and sent twice it would show twice, so it waits
// longer and is never repeated once it went out.
struct AnswerWaits {
  std::chrono::milliseconds edit{std::chrono::seconds(60)};
  std::chrono::milliseconds followup{std::chrono::seconds(120)};
  std::chrono::milliseconds read_back{std::chrono::seconds(15)};
};

enum class Delivery {
  delivered,  // every message accepted, in order
  refused,    // 401, 403, 404 (the token expired or the message is gone) or another 4xx
  gave_up,    // the deadline came, the program is stopping, or a follow-up went out unanswered
};

// Sends the messages of one interaction: the first edits the deferred response, each further one
// is a follow-up sent after the one before was accepted. Safe to call from many threads at once
// (for different interactions) when the transport and the clock are. Each give-up is logged
// once, naming the interaction's id, never its token.
class MessageSender {
 public:
  MessageSender(WebhookTransport& transport, Clock& clock, std::string api_url,
                std::string application_id, AnswerWaits waits = {});

  Delivery deliver(std::string_view interaction_id, const std::string& token, const Answer& answer,
                   Clock::TimePoint arrived) const;

 private:
  Delivery send_one(std::string_view interaction_id, WebhookRequest request,
                    const std::string& original_url, Clock::TimePoint arrived) const;
  // The answer wait of a call starting now, within what is left of the token's life.
  std::chrono::milliseconds within_token(std::chrono::milliseconds wait,
                                         Clock::TimePoint arrived) const;

  WebhookTransport& transport_;
  Clock& clock_;
  std::string api_url_;
  std::string application_id_;
  AnswerWaits waits_;
};

// The wait a 429 asks for: "retry_after" of its JSON body, else the Retry-After header, else 1 s.
std::chrono::milliseconds retry_wait(const WebhookReply& reply);

// Whether @original, as a GET returns it, is the edit `payload_json` asked for (its content, and
// its file when it had one).
bool shows_edit(std::string_view message_json, std::string_view payload_json);

}  // namespace leap_bot

#endif  // LEAP_BOT_WEBHOOK_HPP
