/*
 * Delivers the messages of an answer through a Discord webhook, one after the other: the first
 * edits the original response, the later ones are follow-ups. A message goes out only when the one
 * before it was delivered, so their order holds. Each message has its own loop that retries, reads
 * back or stops, depending on how the last try ended. All waits are measured from the arrival of
 * the interaction, because its token lives only for a limited time.
 */
#include "leap_bot/webhook.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "leap_bot/responses.hpp"

namespace leap_bot {
namespace {

// Discord asks for waits of seconds; after a longer one than this it is asked again.
constexpr std::chrono::seconds kLongestRateLimitWait{60};
// The least wait after a 429 before the same message is tried again.
constexpr std::chrono::milliseconds kShortestRateLimitWait{100};

bool accepted(const WebhookReply& reply) {
  return reply.status >= 200 && reply.status < 300;
}

// Status 0 stands for no HTTP answer at all; the flag then tells whether the request had gone out.
std::string trouble(const WebhookReply& reply) {
  if (reply.status != 0) return "answered " + std::to_string(reply.status);
  return reply.sent_without_answer ? "sent, no answer" : "not sent";
}

// The text spells out the minutes itself, so it has to change together with GIVE_UP_AFTER.
Delivery given_up_at_deadline(std::string_view interaction_id, const std::string& last) {
  spdlog::warn("interaction {}: given up 14 minutes after it arrived (last try: {})",
               interaction_id, last);
  return Delivery::gave_up;
}

}  // namespace

// The body's retry_after wins over the header, and without a usable value the wait is one second.
// Fractions are rounded up so that the retry is not early: 1.2345 s gives 1235 ms, while 75 s is
// cut to 60 s.
std::chrono::milliseconds retry_wait(const WebhookReply& reply) {
  std::optional<double> seconds;
  // With exceptions switched off, a body that is not JSON parses to a discarded value, which is no
  // object, and the header gets its turn.
  const auto body = nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object()) {
    if (const auto found = body.find("retry_after"); found != body.end() && found->is_number()) {
      seconds = found->get<double>();
    }
  }
  if (!seconds) seconds = reply.retry_after_header;
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::chrono::seconds(1);
  // Capped before the cast below, which a huge number would overflow.
  if (*seconds > static_cast<double>(kLongestRateLimitWait.count())) return kLongestRateLimitWait;
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(*seconds * 1000.0)));
}

// Tells whether the message read back already shows the edit, by its text and the name of the
// attached file. Anything unreadable counts as not shown, which makes the caller send the edit
// again.
bool shows_edit(std::string_view message_json, std::string_view payload_json) {
  const auto message = nlohmann::json::parse(message_json, nullptr, false);
  const auto payload = nlohmann::json::parse(payload_json, nullptr, false);
  if (!message.is_object() || !payload.is_object()) return false;
  const auto content = message.find("content");
  if (content == message.end() || !content->is_string() ||
      *content != payload.value("content", std::string())) {
    return false;
  }
  const auto wanted = payload.find("attachments");
  // Without a file in the payload the text alone decides.
  if (wanted == payload.end() || !wanted->is_array() || wanted->empty()) return true;
  const auto shown = message.find("attachments");
  if (shown == message.end() || !shown->is_array()) return false;
  // Looking at the first entry is enough, since message_payload names at most one file.
  const auto filename = (*wanted)[0].value("filename", std::string());
  return std::any_of(shown->begin(), shown->end(), [&](const nlohmann::json& file) {
    return file.is_object() && file.value("filename", std::string()) == filename;
  });
}

MessageSender::MessageSender(WebhookTransport& transport, Clock& clock, std::string api_url,
                             std::string application_id, AnswerWaits waits)
    : transport_(transport),
      clock_(clock),
      api_url_(std::move(api_url)),
      application_id_(std::move(application_id)),
      waits_(waits) {}

// Returns the outcome of the first message that was not delivered and leaves the rest unsent. An
// empty answer counts as delivered without any request.
Delivery MessageSender::deliver(std::string_view interaction_id, const std::string& token,
                                const Answer& answer, Clock::TimePoint arrived) const {
  const std::string webhook = api_url_ + "/webhooks/" + application_id_ + "/" + token;
  const std::string original = webhook + "/messages/@original";
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const auto& message = answer[i];
    WebhookRequest request;
    request.method = i == 0 ? "PATCH" : "POST";
    request.url = i == 0 ? original : webhook;
    // Points into the answer, which outlives the request because send_one returns before the loop
    // moves on.
    request.attachment = message.attachment ? &*message.attachment : nullptr;
    request.payload_json = message_payload(
        message.content, message.attachment ? &message.attachment->filename : nullptr);
    if (const auto outcome = send_one(interaction_id, std::move(request), original, arrived);
        outcome != Delivery::delivered) {
      return outcome;
    }
  }
  return Delivery::delivered;
}

// Shortens a wait to what is left of the token's life: with 4 s left, a wait of 10 s becomes 4 s,
// and after the end it is zero. The wait passed in must not be negative, or the bounds of clamp
// would cross.
std::chrono::milliseconds MessageSender::within_token(std::chrono::milliseconds wait,
                                                      Clock::TimePoint arrived) const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(arrived + TOKEN_LIFE - clock_.now());
  return std::clamp(left, std::chrono::milliseconds(0), wait);
}

// Runs until the message is delivered, refused or given up. An edit that got no answer switches
// the loop to reading the original back; it stays there, with the usual waits, until a read
// succeeds and either confirms the edit or sends it again.
Delivery MessageSender::send_one(std::string_view interaction_id, WebhookRequest request,
                                 const std::string& original_url, Clock::TimePoint arrived) const {
  const auto deadline = arrived + GIVE_UP_AFTER;
  const bool edit = request.method == "PATCH";
  // Grows only after a missing answer or a 5xx, for sends and reads alike; a 429 brings its own
  // wait and leaves this one unchanged.
  Clock::Duration next_retry_wait = FIRST_RETRY_WAIT;
  // An edit that went out without an answer may have been applied: look before sending it again.
  bool read_back_first = false;
  std::string last = "none";
  while (true) {
    if (clock_.now() >= deadline) return given_up_at_deadline(interaction_id, last);
    WebhookReply reply;
    if (read_back_first) {
      reply = transport_.send(
          {"GET", original_url, {}, nullptr, within_token(waits_.read_back, arrived)});
      if (accepted(reply)) {
        if (shows_edit(reply.body, request.payload_json)) return Delivery::delivered;
        read_back_first = false;
        continue;  // it did not arrive: the edit goes again at once
      }
    } else {
      // Worked out anew for each try, as the token's remaining life shrinks.
      request.answer_wait = within_token(edit ? waits_.edit : waits_.followup, arrived);
      reply = transport_.send(request);
      if (accepted(reply)) return Delivery::delivered;
      if (reply.status == 0 && reply.sent_without_answer) {
        if (!edit) {
          // No way to read a follow-up back; a second one could show twice, and the next ones
          // could come before it.
          spdlog::warn(
              "interaction {}: a follow-up went out but got no answer within {} s; not sent "
              "again so that it cannot show twice; its messages stop",
              interaction_id,
              std::chrono::duration_cast<std::chrono::seconds>(request.answer_wait).count());
          return Delivery::gave_up;
        }
        // The wait below still applies before the first read, which gives a slow edit time to
        // show.
        read_back_first = true;
      }
    }
    last = trouble(reply);

    Clock::Duration wait{};
    if (reply.status == 429) {
      // Retried for the token's life: a 429 that asks for no wait must not become a tight loop.
      wait = std::max<Clock::Duration>(retry_wait(reply), kShortestRateLimitWait);
    } else if (reply.status == 0 || reply.status >= 500) {
      wait = next_retry_wait;
      // Doubles up to the limit: from 1 s it would go to 2 s, 4 s and so on.
      next_retry_wait = std::min<Clock::Duration>(next_retry_wait * 2, LONGEST_RETRY_WAIT);
    } else {
      // 401, 403, 404: the token expired or the message is gone; any other 4xx will not change
      // by sending the same request again.
      spdlog::warn("interaction {}: the webhook answered {}; its messages stop", interaction_id,
                   reply.status);
      return Delivery::refused;
    }
    // A wait that would end at or past the deadline is not begun, since no try could follow it.
    if (clock_.now() + wait >= deadline) return given_up_at_deadline(interaction_id, last);
    if (!clock_.sleep_for(wait)) {
      spdlog::warn("interaction {}: its messages stop, the bot is stopping (last try: {})",
                   interaction_id, last);
      return Delivery::gave_up;
    }
  }
}

}  // namespace leap_bot
