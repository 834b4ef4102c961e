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
  std::string method;  // PATCH (edit @original) or POST (follow-up)
  std::string url;
  std::string payload_json;
  const Attachment* attachment = nullptr;  // sent as multipart files[0] beside payload_json
};

struct WebhookReply {
  int status = 0;  // 0: no answer (connection failed, timed out)
  std::string body;
  std::optional<double> retry_after_header;  // seconds
};

class WebhookTransport {
 public:
  virtual ~WebhookTransport() = default;
  virtual WebhookReply send(const WebhookRequest& request) = 0;
};

// Tries of one message that Discord answers with 429, each after the wait it asks for.
inline constexpr int MAX_RATE_LIMITED_TRIES = 3;
// Tries of one message that meet a 5xx or no answer, with waits doubling from one second.
inline constexpr int MAX_FAILED_TRIES = 4;
// An interaction's token lasts 15 minutes; what is not delivered by 14 is given up.
inline constexpr std::chrono::minutes GIVE_UP_AFTER{14};

enum class Delivery {
  delivered,  // every message accepted, in order
  refused,    // 401, 403, 404 (the token expired or the message is gone) or another 4xx
  gave_up,    // tries used up, or the deadline came
};

// Sends the messages of one interaction: the first edits the deferred response, each further one
// is a follow-up sent after the one before was accepted. Warnings name the interaction's id,
// never its token.
class MessageSender {
 public:
  MessageSender(WebhookTransport& transport, Clock& clock, std::string api_url,
                std::string application_id);

  Delivery deliver(std::string_view interaction_id, const std::string& token, const Answer& answer,
                   Clock::TimePoint arrived);

 private:
  Delivery send_one(std::string_view interaction_id, const WebhookRequest& request,
                    Clock::TimePoint deadline);

  WebhookTransport& transport_;
  Clock& clock_;
  std::string api_url_;
  std::string application_id_;
};

// The wait a 429 asks for: "retry_after" of its JSON body, else the Retry-After header, else 1 s.
std::chrono::milliseconds retry_wait(const WebhookReply& reply);

}  // namespace leap_bot

#endif  // LEAP_BOT_WEBHOOK_HPP
