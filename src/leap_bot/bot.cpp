/*
 * Answers signed interactions: handle checks and parses them, replies to commands with a deferred
 * response and queues a Ticket for the command pool. A worker computes the answer and passes it to
 * the delivery pool, which sends it and removes the ticket. The watch thread and stop can send a
 * notice instead. Whoever moves a ticket out of its waiting states, under tickets_mutex_, is the
 * one that delivers, so a user gets either the answer or one notice.
 */
#include "leap_bot/bot.hpp"

#include <spdlog/spdlog.h>

#include <condition_variable>
#include <vector>

#include "leap_bot/answer_keeping.hpp"
#include "leap_bot/answers.hpp"
#include "leap_bot/responses.hpp"
#include "leap_bot/shared_interaction_registry.hpp"

namespace leap_bot {
namespace {

constexpr const char* kBusy =
    "The bot has more questions than it can answer right now. Try again in a minute.";
constexpr const char* kFailed = "\u274C Something went wrong while answering. Try again later.";
constexpr const char* kLate =
    "\u231B The bot could not finish this answer in time. Try again later.";
constexpr const char* kRestarting = "The bot is restarting. Try again in a minute.";

// How often the bot looks for answers that will not be in time.
constexpr std::chrono::seconds kWatchPeriod{1};

std::string busy_text(std::chrono::seconds wait) {
  return "The bot has more questions than it can answer in time right now. Try again in " +
         std::to_string(wait.count()) + (wait.count() == 1 ? " second." : " seconds.");
}

HttpAnswer json_answer(std::string body) {
  return {200, std::move(body)};
}

HttpAnswer refusal(int status) {
  return {status, {}};
}

// Only the default answer function receives the stop token; one supplied by the caller has to end
// by itself.
BotServices with_defaults(BotServices services, std::stop_token stop) {
  if (!services.answer) {
    services.answer = [stop](const CommandRequest& request) {
      return answer_request(request, stop);
    };
  }
  if (!services.expirations) {
    services.expirations = [](const std::string& symbol) {
      return leap::get_leap_expirations(symbol);
    };
  }
  return services;
}

}  // namespace

// A ticket goes from queued to computing to delivering, or from either of the first two to told.
// The last two are final: the message is then on its way, and no one else may send another.
struct Bot::Ticket {
  enum class State { queued, computing, delivering, told };
  std::string id;
  std::string token;
  CommandRequest request;
  Clock::TimePoint arrived;
  State state = State::queued;  // under tickets_mutex_
};

// Members are initialised in the order the class declares them. stop_ therefore has to come before
// services_, which takes its token, and watch_ after everything its thread uses.
Bot::Bot(const Config& config, Clock& clock, WebhookTransport& transport, BotServices services,
         std::optional<InstanceSharing> sharing)
    : application_id_(config.application_id),
      clock_(clock),
      signature_(config.public_key),
      services_(with_defaults(std::move(services), stop_.get_token())),
      sender_(transport, clock, config.api_url, config.application_id),
      sharing_(std::move(sharing)),
      rate_limit_(clock),
      answers_(clock, answer_keeping()),
      lookup_pool_(LOOKUP_WORKERS, LOOKUP_QUEUE_LENGTH),
      expirations_(clock, services_.expirations, lookup_pool_),
      interactions_(
          sharing_ && sharing_->interactions
              ? std::static_pointer_cast<InteractionRegistry>(
                    std::make_shared<SharedInteractionRegistry>(sharing_->interactions, clock))
              : std::make_shared<InMemoryInteractionRegistry>(clock)),
      admission_(COMMAND_WORKERS),
      refusals_(clock),
      delivery_pool_(DELIVERY_WORKERS, DELIVERY_QUEUE_LENGTH),
      command_pool_(COMMAND_WORKERS, COMMAND_QUEUE_LENGTH),
      watch_([this](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
          // Nothing notifies this condition: the wait ends after one period or as soon as a stop
          // is requested, so joining the thread does not take a full period.
          never.wait_for(lock, stop, kWatchPeriod, [] { return false; });
          if (!stop.stop_requested()) {
            check_in_time();
            look_at_sharing();
          }
        }
      }) {
  // Gives health() a state to report before the watch thread's first round.
  look_at_sharing();
}

// The result is kept so that health() can reply without asking the shared store.
void Bot::look_at_sharing() {
  if (sharing_ && sharing_->reachable) sharing_reachable_ = sharing_->reachable();
}

Bot::~Bot() {
  stop();
}

// Winds down in stages: no new work, notices to queued users, time for running answers, notices to
// the rest, then the last deliveries. Returns true if all of it ended within the limit. Concurrent
// callers wait for the first, and later calls get its result whatever limit they pass.
bool Bot::stop(std::chrono::steady_clock::duration limit) {
  std::lock_guard once(stop_mutex_);
  if (stopped_) return *stopped_;
  const auto began = std::chrono::steady_clock::now();
  // Set before the pool closes, so that a command arriving meanwhile is told of the restart and
  // not of a full queue.
  stopping_ = true;
  watch_.request_stop();
  if (watch_.joinable()) watch_.join();
  lookup_pool_.stop();

  command_pool_.close();
  // Queued tickets are told before their jobs are dropped, or nobody would answer them. A job that
  // still starts in between finds its ticket told and returns.
  tell_instead([](const Ticket& ticket) { return ticket.state == Ticket::State::queued; },
               kRestarting);
  command_pool_.drop_queued();
  // Holds back time for the last notices. If STOP_NOTICE_TIME were 3 s, a limit of 10 s would give
  // running answers 7 s, and a limit of 4 s would be halved to 2 s.
  const auto finishing = limit > 2 * STOP_NOTICE_TIME ? limit - STOP_NOTICE_TIME : limit / 2;
  const bool computed = command_pool_.wait_idle(finishing);
  stop_.request_stop();
  // Whatever is still computing is told now; its worker later sees the state and discards the
  // answer.
  tell_instead([](const Ticket&) { return true; }, kRestarting);

  delivery_pool_.close();
  const auto spent = std::chrono::steady_clock::now() - began;
  // The limit covers the whole stop, so deliveries get what the earlier stages left, down to zero.
  const bool delivered = delivery_pool_.wait_idle(limit > spent ? limit - spent : limit.zero());
  if (auto line = refusals_.report_now()) spdlog::info("{}", *line);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  if (!computed) {
    spdlog::warn("stopping with answers still under way after {} s; their users were told",
                 seconds);
  }
  if (!delivered) {
    spdlog::warn("stopping with the messages of {} interactions still being sent after {} s",
                 in_flight(), seconds);
  }
  stopped_ = computed && delivered;
  return *stopped_;
}

std::size_t Bot::sending() const {
  std::lock_guard lock(tickets_mutex_);
  std::size_t count = 0;
  for (const auto& [id, ticket] : tickets_) {
    count += ticket->state == Ticket::State::delivering || ticket->state == Ticket::State::told;
  }
  return count;
}

// Reaches tickets whose worker cannot check the time itself, because they are still queued or
// their computation hangs.
void Bot::check_in_time() {
  const auto now = clock_.now();
  tell_instead([now](const Ticket& ticket) { return now - ticket.arrived >= ANSWER_IN_TIME; },
               kLate);
  if (auto line = refusals_.report()) spdlog::warn("{}", *line);
}

// States change under the lock, but delivery waits until it is released: with a full delivery
// queue deliver sends on this thread, and finish then takes the same mutex.
void Bot::tell_instead(const std::function<bool(const Ticket&)>& which, const char* text) {
  std::vector<std::shared_ptr<Ticket>> told;
  {
    std::lock_guard lock(tickets_mutex_);
    for (const auto& [id, ticket] : tickets_) {
      const bool waiting =
          ticket->state == Ticket::State::queued || ticket->state == Ticket::State::computing;
      if (!waiting || !which(*ticket)) continue;
      ticket->state = Ticket::State::told;
      told.push_back(ticket);
    }
  }
  if (told.empty()) return;
  const auto notice = std::make_shared<const Answer>(Answer{{text, {}}});
  for (const auto& ticket : told) deliver(ticket, notice);
}

HttpAnswer Bot::handle(std::string_view signature, std::string_view timestamp,
                       std::string_view body) {
  // Taken first, so that checking and parsing count towards the answer's time.
  const auto arrived = clock_.now();
  switch (signature_.check(signature, timestamp, body, clock_.wall_now())) {
    case Verdict::accepted:
      break;
    case Verdict::missing:
    case Verdict::bad_signature:
    case Verdict::stale:
      return refusal(401);
  }

  auto parsed = parse_interaction(body);
  if (const auto* error = std::get_if<ParseError>(&parsed)) {
    spdlog::warn("signed request refused: {}", error->reason);
    return refusal(400);
  }
  const auto& interaction = std::get<Interaction>(parsed);
  // A ping is answered before the application id is compared, so it succeeds whatever id it
  // carries.
  if (interaction.type == static_cast<int>(InteractionType::ping)) {
    return json_answer(pong_response());
  }
  if (!interaction.application_id.empty() && interaction.application_id != application_id_) {
    spdlog::warn("interaction {} is for application {}, not ours (LEAP_BOT_APPLICATION_ID)",
                 interaction.id, interaction.application_id);
    return refusal(400);
  }
  switch (static_cast<InteractionType>(interaction.type)) {
    case InteractionType::application_command: {
      // An interaction that was already claimed starts no second ticket: it gets the remembered
      // body again, or a deferred response if that body is still empty.
      if (auto first = interactions_->claim(interaction.id)) {
        return json_answer(first->empty() ? deferred_response() : std::move(*first));
      }
      auto answer = command(interaction, arrived);
      // Refusals and usage errors are remembered as well, so a repeat gets the same text and is
      // not counted again.
      interactions_->remember(interaction.id, answer.body);
      return answer;
    }
    case InteractionType::autocomplete:
      return autocomplete(interaction);
    default:
      return refusal(400);  // components and modals: the bot sends none
  }
}

// Usage errors are answered before admit is asked, so a mistyped command does not use up the
// user's allowance.
HttpAnswer Bot::command(const Interaction& interaction, Clock::TimePoint arrived) {
  if (stopping_) return refuse(Refusal::restarting, kRestarting);
  auto read = read_command(interaction);
  if (const auto* usage = std::get_if<UsageError>(&read)) {
    return json_answer(ephemeral_response(usage->text));
  }
  if (const auto wait = admit(interaction.user_id)) {
    return refuse(Refusal::rate_limited, "You can start " + std::to_string(COMMANDS_PER_WINDOW) +
                                             " commands a minute. Try again in " +
                                             std::to_string(wait->count()) +
                                             (wait->count() == 1 ? " second." : " seconds."));
  }
  auto ticket = std::make_shared<Ticket>(
      Ticket{interaction.id, interaction.token, std::get<CommandRequest>(read), arrived});
  {
    // Counting and inserting under one lock keeps two commands from both passing on the same
    // count. Tickets being delivered are left out, as they no longer need a command worker.
    std::lock_guard lock(tickets_mutex_);
    std::size_t ahead = 0;
    for (const auto& [id, other] : tickets_) {
      ahead += other->state == Ticket::State::queued || other->state == Ticket::State::computing;
    }
    if (const auto wait = admission_.wait_before_admitted(ahead)) {
      return refuse(Refusal::busy, busy_text(*wait));
    }
    tickets_.emplace(ticket->id, ticket);
  }
  // Raised before the job is submitted, because a fast worker could otherwise finish and lower the
  // count first.
  ++in_flight_;
  if (!command_pool_.try_submit([this, ticket] { run(ticket); })) {
    {
      std::lock_guard lock(tickets_mutex_);
      tickets_.erase(ticket->id);
    }
    --in_flight_;
    // The stop may have begun after the check at the top, so the flag decides the text again here.
    return refuse(stopping_ ? Refusal::restarting : Refusal::queue_full,
                  stopping_ ? kRestarting : kBusy);
  }
  return json_answer(deferred_response());
}

HttpAnswer Bot::refuse(Refusal refusal, const std::string& text) {
  refusals_.add(refusal);
  if (auto line = refusals_.report()) spdlog::warn("{}", *line);
  return json_answer(ephemeral_response(text));
}

// Runs on a command worker. Each step may find that the user was already told something else, and
// then the work ends without a message from here.
void Bot::run(const std::shared_ptr<Ticket>& ticket) {
  {
    std::lock_guard lock(tickets_mutex_);
    if (ticket->state != Ticket::State::queued) return;  // told instead
    ticket->state = Ticket::State::computing;
  }
  // The ticket may have used up its time in the queue; computing it would only delay the ones
  // behind it.
  if (!still_in_time(ticket)) return;
  const auto started = clock_.now();
  std::shared_ptr<const Answer> answer;
  try {
    // Goes through the cache by request key, so that equal requests can share one answer.
    answer = answers_.get(request_key(ticket->request), [&] { return compute(*ticket); });
  } catch (const std::exception& e) {
    spdlog::warn("interaction {}: the answer failed: {}", ticket->id, e.what());
    answer = std::make_shared<const Answer>(Answer{{kFailed, {}}});
  }
  // Late and failed answers count too, so the average admission_ works with follows the real load.
  // Cached ones lower it.
  admission_.answered(clock_.now() - started);
  if (!still_in_time(ticket)) return;
  {
    std::lock_guard lock(tickets_mutex_);
    if (ticket->state != Ticket::State::computing) return;  // told instead meanwhile
    ticket->state = Ticket::State::delivering;
  }
  deliver(ticket, std::move(answer));
}

// Prefers the limit shared by the instances and falls back to this one's own when the shared one
// is unavailable, so commands are still limited then.
std::optional<std::chrono::seconds> Bot::admit(const std::string& user_id) {
  if (sharing_ && sharing_->limit) {
    auto shared = sharing_->limit->admit(user_id);
    if (!is_unavailable(shared)) return std::get<std::optional<std::chrono::seconds>>(shared);
  }
  return rate_limit_.admit(user_id);
}

Answer Bot::compute(const Ticket& ticket) {
  const auto answer = [&] { return services_.answer(ticket.request); };
  if (!sharing_ || !sharing_->flight) return answer();
  // An answer saying the market data failed is not handed to the other instances (each keeps
  // it for OUTAGE_REUSE only): they ask again rather than repeat an outage that may be over.
  const auto keep = [](const Answer& made) { return !is_outage(made); };
  // The time limit runs from the ticket's arrival, not from now, so waiting on another instance
  // cannot extend it.
  return answer_across_instances(*sharing_->flight, clock_, request_key(ticket.request), answer,
                                 ticket.arrived + ANSWER_IN_TIME, keep);
}

// The first line stays "ok" without redis, because the bot goes on working from its own memory.
std::string Bot::health() const {
  if (!sharing_) return "ok";
  return sharing_reachable_ ? "ok\nstate: redis" : "ok\nstate: memory (redis unavailable)";
}

// Returns false both when it sends the late notice itself and when another thread was quicker; in
// either case the caller must not deliver.
bool Bot::still_in_time(const std::shared_ptr<Ticket>& ticket) {
  if (clock_.now() - ticket->arrived < ANSWER_IN_TIME) return true;
  {
    std::lock_guard lock(tickets_mutex_);
    if (ticket->state != Ticket::State::computing) return false;  // told already
    ticket->state = Ticket::State::told;
  }
  deliver(ticket, std::make_shared<const Answer>(Answer{{kLate, {}}}));
  return false;
}

// The job shares ownership of the ticket and the answer, so both last until the message is sent,
// even if the cache drops the answer. It is passed by copy, which leaves send usable when the pool
// refuses it.
void Bot::deliver(const std::shared_ptr<Ticket>& ticket, std::shared_ptr<const Answer> answer) {
  auto send = [this, ticket, answer = std::move(answer)] {
    sender_.deliver(ticket->id, ticket->token, *answer, ticket->arrived);
    finish(*ticket);
  };
  // A full (or closed) delivery queue: this thread sends it, which slows the intake instead of
  // losing the answer.
  if (!delivery_pool_.try_submit(send)) send();
}

void Bot::finish(const Ticket& ticket) {
  {
    std::lock_guard lock(tickets_mutex_);
    tickets_.erase(ticket.id);
  }
  --in_flight_;
}

// Suggests only for the expiration option of the leap command, and only once a symbol is given as
// text; anything else gets an empty list rather than an error.
HttpAnswer Bot::autocomplete(const Interaction& interaction) {
  const auto* focused = [&]() -> const OptionValue* {
    for (const auto& option : interaction.options) {
      if (option.focused) return &option;
    }
    return nullptr;
  }();
  const auto* symbol = find_option(interaction, "symbol");
  const auto* symbol_text = symbol ? std::get_if<std::string>(&symbol->value) : nullptr;
  if (interaction.command_name != "leap" || !focused || focused->name != "expiration" ||
      !symbol_text) {
    return json_answer(autocomplete_response({}));
  }
  // A value that is not text counts as nothing typed, which leaves the dates unfiltered.
  const auto* typed = std::get_if<std::string>(&focused->value);
  return json_answer(autocomplete_response(expirations_.choices(
      interaction.user_id, *symbol_text, typed ? *typed : std::string(), AUTOCOMPLETE_WAIT)));
}

}  // namespace leap_bot
