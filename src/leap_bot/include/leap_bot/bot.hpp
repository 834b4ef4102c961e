#ifndef LEAP_BOT_BOT_HPP
#define LEAP_BOT_BOT_HPP

#include <atomic>
#include <functional>
#include <leap/leap.hpp>
#include <string>
#include <string_view>

#include "leap_bot/autocomplete.hpp"
#include "leap_bot/clock.hpp"
#include "leap_bot/command.hpp"
#include "leap_bot/config.hpp"
#include "leap_bot/message.hpp"
#include "leap_bot/rate_limit.hpp"
#include "leap_bot/shared_answers.hpp"
#include "leap_bot/signature.hpp"
#include "leap_bot/webhook.hpp"
#include "leap_bot/work_pool.hpp"

namespace leap_bot {

// Threads that answer commands. The work is mostly waiting on the market data and on Discord,
// so a few more than the cores keep both busy; the market data sees at most this many requests
// of ours at once.
inline constexpr std::size_t COMMAND_WORKERS = 8;
// Commands waiting for a worker. At a few milliseconds each once their answer is shared, this is
// seconds of work; beyond it the user is told at once that the bot is busy, rather than waiting
// on a queue that could outlive the 15 minutes of the interaction's token.
inline constexpr std::size_t COMMAND_QUEUE_LENGTH = 1000;
// Threads and queue of the market-data lookups behind autocomplete: one per symbol at a time,
// and those that find no room answer no choices.
inline constexpr std::size_t LOOKUP_WORKERS = 2;
inline constexpr std::size_t LOOKUP_QUEUE_LENGTH = 16;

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
  Bot(const Config& config, Clock& clock, WebhookTransport& transport, BotServices services = {});
  ~Bot();  // stop()
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  HttpAnswer handle(std::string_view signature, std::string_view timestamp, std::string_view body);

  // Finishes the commands accepted so far (their deliveries are cut short by the clock's
  // interrupt) and refuses new ones.
  void stop();

  // Commands accepted and not yet delivered.
  std::size_t in_flight() const { return in_flight_.load(); }

 private:
  HttpAnswer command(const Interaction& interaction, Clock::TimePoint arrived);
  HttpAnswer autocomplete(const Interaction& interaction);
  void run(const Interaction& interaction, const CommandRequest& request, Clock::TimePoint arrived);

  std::string application_id_;
  Clock& clock_;
  SignatureCheck signature_;
  BotServices services_;
  MessageSender sender_;
  UserRateLimit rate_limit_;
  SharedAnswers<Answer> answers_;
  WorkPool lookup_pool_;
  ExpirationLookup expirations_;
  std::atomic<std::size_t> in_flight_{0};
  WorkPool command_pool_;  // last: its workers stop before anything they use goes
};

}  // namespace leap_bot

#endif  // LEAP_BOT_BOT_HPP
