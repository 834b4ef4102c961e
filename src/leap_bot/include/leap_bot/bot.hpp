#ifndef LEAP_BOT_BOT_HPP
#define LEAP_BOT_BOT_HPP

#include <atomic>
#include <chrono>
#include <functional>
#include <leap/leap.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "leap_bot/admission.hpp"
#include "leap_bot/autocomplete.hpp"
#include "leap_bot/clock.hpp"
#include "leap_bot/command.hpp"
#include "leap_bot/config.hpp"
#include "leap_bot/instance_sharing.hpp"
#include "leap_bot/interaction_registry.hpp"
#include "leap_bot/message.hpp"
#include "leap_bot/rate_limit.hpp"
#include "leap_bot/refusal_tally.hpp"
#include "leap_bot/shared_answers.hpp"
#include "leap_bot/signature.hpp"
#include "leap_bot/webhook.hpp"
#include "leap_bot/work_pool.hpp"

namespace leap_bot {

// Threads that answer commands. The work is mostly waiting on the market data and on Discord,
// so a few more than the cores keep both busy; the market data sees at most this many requests
// of ours at once.
inline constexpr std::size_t COMMAND_WORKERS = 8;
// Commands waiting for a worker, at most: beyond it the user is told at once that the bot is busy.
// Below it the queue is as long as the recent time per answer allows within the interaction's
// token (Admission): at a few milliseconds an answer, all of it; at a minute, about a hundred.
inline constexpr std::size_t COMMAND_QUEUE_LENGTH = 1000;
// Threads and queue of the market-data lookups behind autocomplete: one per symbol at a time,
// and those that find no room answer no choices.
inline constexpr std::size_t LOOKUP_WORKERS = 2;
inline constexpr std::size_t LOOKUP_QUEUE_LENGTH = 16;
// Threads that send finished answers: each waits on Discord for one interaction's messages, so
// that a slow Discord holds no command worker and different interactions are sent at once.
inline constexpr std::size_t DELIVERY_WORKERS = 32;
inline constexpr std::size_t DELIVERY_QUEUE_LENGTH = COMMAND_QUEUE_LENGTH;
// On stop, what has started gets this long to finish and be told; its last STOP_NOTICE_TIME is
// kept for telling the users whose answers did not make it.
inline constexpr std::chrono::seconds STOP_LIMIT{10};
inline constexpr std::chrono::seconds STOP_NOTICE_TIME{2};

struct HttpAnswer {
  int status = 200;
  std::string body;  // JSON when the status is 200
};

// What a command needs from the outside, replaceable in tests.
struct BotServices {
  std::function<Answer(const CommandRequest&)> answer;  // default: answer_request
  ExpirationLookup::Fetch expirations;                  // default: leap::get_leap_expirations
};

// The interactions endpoint without its sockets: a request's signature headers and raw body in,
// the HTTP answer out; commands are answered later through the webhook, on the worker pool.
class Bot {
 public:
  // The ids answered are remembered in memory, for one instance. With `sharing`, the limit, the
  // answers and the interactions are shared with the other instances, each falling back to this
  // instance's memory.
  Bot(const Config& config, Clock& clock, WebhookTransport& transport, BotServices services = {},
      std::optional<InstanceSharing> sharing = std::nullopt);
  ~Bot();  // stop()
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  HttpAnswer handle(std::string_view signature, std::string_view timestamp, std::string_view body);

  // Refuses new commands, tells the users of those still queued that the bot is restarting,
  // gives the started ones until `limit` less STOP_NOTICE_TIME to finish (then stops the
  // comparisons and tells their users too) and waits for those messages until `limit`. False
  // when something was still running then. Later calls return the first one's answer.
  bool stop(std::chrono::steady_clock::duration limit = STOP_LIMIT);

  // Commands accepted whose answer, or the notice in its place, is not yet delivered.
  std::size_t in_flight() const { return in_flight_.load(); }
  // Of those, the ones whose messages (the answer or a notice) are on their way.
  std::size_t sending() const;

  // Tells the users whose answers are not on their way ANSWER_IN_TIME after their command that
  // they will not get one, and logs the refusals of the period. The bot does this every second
  // on its own; tests call it after moving their clock.
  void check_in_time();

  // The body of /healthz: "ok", and with shared state a second line with the mode it is in,
  // as last seen (every second): it never waits on the store.
  std::string health() const;

 private:
  struct Ticket;
  HttpAnswer command(const Interaction& interaction, Clock::TimePoint arrived);
  HttpAnswer autocomplete(const Interaction& interaction);
  HttpAnswer refuse(Refusal refusal, const std::string& text);
  void run(const std::shared_ptr<Ticket>& ticket);
  // False, and its user told, once the ticket is too old to be answered in time.
  bool still_in_time(const std::shared_ptr<Ticket>& ticket);
  void deliver(const std::shared_ptr<Ticket>& ticket, std::shared_ptr<const Answer> answer);
  void finish(const Ticket& ticket);
  // As UserRateLimit::admit, across instances when they share a limit.
  std::optional<std::chrono::seconds> admit(const std::string& user_id);
  Answer compute(const Ticket& ticket);
  // Asks the shared store whether it answers, for health().
  void look_at_sharing();
  // The users of the tickets not yet delivering that `which` picks are told `text` instead of
  // their answer, which is then never sent.
  void tell_instead(const std::function<bool(const Ticket&)>& which, const char* text);

  std::string application_id_;
  Clock& clock_;
  SignatureCheck signature_;
  std::stop_source stop_;  // stops the comparisons of the default answer
  BotServices services_;
  MessageSender sender_;
  std::optional<InstanceSharing> sharing_;
  std::atomic<bool> sharing_reachable_{true};
  UserRateLimit rate_limit_;  // alone, or while the shared limit is unavailable
  SharedAnswers<Answer> answers_;
  WorkPool lookup_pool_;
  ExpirationLookup expirations_;
  std::atomic<std::size_t> in_flight_{0};
  std::shared_ptr<InteractionRegistry> interactions_;
  Admission admission_;
  RefusalTally refusals_;
  mutable std::mutex tickets_mutex_;
  std::map<std::string, std::shared_ptr<Ticket>> tickets_;  // by interaction id
  std::atomic<bool> stopping_{false};
  std::mutex stop_mutex_;
  std::optional<bool> stopped_;
  WorkPool delivery_pool_;
  WorkPool command_pool_;  // after the delivery pool: its workers hand answers to it
  std::jthread watch_;     // last: stops before anything it uses goes
};

}  // namespace leap_bot

#endif  // LEAP_BOT_BOT_HPP
