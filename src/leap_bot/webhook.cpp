/*
 * Delivers the messages of one answer to Discord's webhook in order, and decides after each reply
 * whether to go on, wait or stop. deliver builds a request per message and hands it to send_one,
 * which loops until success, refusal, used-up tries or the deadline. The first outcome other than
 * delivered ends the rest, so no later message is sent after a lost one. One deadline, counted
 * from the interaction's arrival, covers all the messages.
 */
#include "leap_bot/webhook.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "leap_bot/responses.hpp"

namespace leap_bot {
namespace {

// Discord asks for waits of seconds; a longer one than this is not worth holding a worker for.
constexpr std::chrono::seconds kLongestRetryWait{60};

}  // namespace

// A body that is not JSON is not an error here: parsing without exceptions gives a value that is
// no object. A negative number in the body yields one second and does not fall back to the header.
// The cap is applied before the cast, so a huge number cannot overflow it. Fractions round up, so
// as not to retry early: 0.0641 s becomes 65 ms.
std::chrono::milliseconds retry_wait(const WebhookReply& reply) {
  std::optional<double> seconds;
  const auto body = nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object()) {
    if (const auto found = body.find("retry_after"); found != body.end() && found->is_number()) {
      seconds = found->get<double>();
    }
  }
  if (!seconds) seconds = reply.retry_after_header;
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::chrono::seconds(1);
  if (*seconds > static_cast<double>(kLongestRetryWait.count())) return kLongestRetryWait;
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(*seconds * 1000.0)));
}

MessageSender::MessageSender(WebhookTransport& transport, Clock& clock, std::string api_url,
                             std::string application_id)
    : transport_(transport),
      clock_(clock),
      api_url_(std::move(api_url)),
      application_id_(std::move(application_id)) {}

// An empty answer counts as delivered without a request being sent.
Delivery MessageSender::deliver(std::string_view interaction_id, const std::string& token,
                                const Answer& answer, Clock::TimePoint arrived) {
  const auto deadline = arrived + GIVE_UP_AFTER;
  const std::string webhook = api_url_ + "/webhooks/" + application_id_ + "/" + token;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const auto& message = answer[i];
    WebhookRequest request;
    request.method = i == 0 ? "PATCH" : "POST";
    request.url = i == 0 ? webhook + "/messages/@original" : webhook;
    // Points into answer, not to a copy, so answer must stay unchanged until send_one returns.
    request.attachment = message.attachment ? &*message.attachment : nullptr;
    request.payload_json = message_payload(
        message.content, message.attachment ? &message.attachment->filename : nullptr);
    if (const auto outcome = send_one(interaction_id, request, deadline);
        outcome != Delivery::delivered) {
      return outcome;
    }
  }
  return Delivery::delivered;
}

Delivery MessageSender::send_one(std::string_view interaction_id, const WebhookRequest& request,
                                 Clock::TimePoint deadline) {
  // The two counts are separate and neither resets the other. Two 429s and three failures can come
  // before a success, so one message is sent at most six times.
  int rate_limited = 0;
  int failed = 0;
  while (true) {
    if (clock_.now() >= deadline) {
      spdlog::warn("interaction {}: given up 14 minutes after it arrived", interaction_id);
      return Delivery::gave_up;
    }
    const WebhookReply reply = transport_.send(request);
    if (reply.status >= 200 && reply.status < 300) return Delivery::delivered;

    Clock::Duration wait{};
    if (reply.status == 429) {
      if (++rate_limited >= MAX_RATE_LIMITED_TRIES) {
        spdlog::warn("interaction {}: still rate limited after {} tries; its messages stop",
                     interaction_id, rate_limited);
        return Delivery::gave_up;
      }
      wait = retry_wait(reply);
    } else if (reply.status == 0 || reply.status >= 500) {
      if (++failed >= MAX_FAILED_TRIES) {
        spdlog::warn("interaction {}: the webhook failed {} times (last: {}); its messages stop",
                     interaction_id, failed,
                     reply.status == 0 ? std::string("no answer") : std::to_string(reply.status));
        return Delivery::gave_up;
      }
      // Waits 1, 2 and 4 seconds after the first three failures; the fourth gives up above.
      wait = std::chrono::seconds(1) * (1 << (failed - 1));
    } else {
      // 401, 403, 404: the token expired or the message is gone; any other 4xx will not change
      // by sending the same request again.
      spdlog::warn("interaction {}: the webhook answered {}; its messages stop", interaction_id,
                   reply.status);
      return Delivery::refused;
    }
    // A wait that would end at or after the deadline is not begun, which frees the worker at once.
    if (clock_.now() + wait >= deadline) {
      spdlog::warn("interaction {}: given up 14 minutes after it arrived", interaction_id);
      return Delivery::gave_up;
    }
    if (!clock_.sleep_for(wait)) return Delivery::gave_up;  // stopping
  }
}

}  // namespace leap_bot
