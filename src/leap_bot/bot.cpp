#include "leap_bot/bot.hpp"

#include <spdlog/spdlog.h>

#include "leap_bot/answer_keeping.hpp"
#include "leap_bot/answers.hpp"
#include "leap_bot/responses.hpp"

namespace leap_bot {
namespace {

constexpr const char* kBusy =
    "The bot has more questions than it can answer right now. Try again in a minute.";
constexpr const char* kFailed = "\u274C Something went wrong while answering. Try again later.";

HttpAnswer json_answer(std::string body) {
  return {200, std::move(body)};
}

HttpAnswer refusal(int status) {
  return {status, {}};
}

BotServices with_defaults(BotServices services) {
  if (!services.answer) services.answer = answer_request;
  if (!services.expirations) {
    services.expirations = [](const std::string& symbol) {
      return leap::get_leap_expirations(symbol);
    };
  }
  return services;
}

}  // namespace

Bot::Bot(const Config& config, Clock& clock, WebhookTransport& transport, BotServices services)
    : application_id_(config.application_id),
      clock_(clock),
      signature_(config.public_key),
      services_(with_defaults(std::move(services))),
      sender_(transport, clock, config.api_url, config.application_id),
      rate_limit_(clock),
      answers_(clock, answer_keeping()),
      lookup_pool_(LOOKUP_WORKERS, LOOKUP_QUEUE_LENGTH),
      expirations_(clock, services_.expirations, lookup_pool_),
      command_pool_(COMMAND_WORKERS, COMMAND_QUEUE_LENGTH) {}

Bot::~Bot() {
  stop();
}

void Bot::stop() {
  command_pool_.stop();
  lookup_pool_.stop();
}

HttpAnswer Bot::handle(std::string_view signature, std::string_view timestamp,
                       std::string_view body) {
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
  if (interaction.type == static_cast<int>(InteractionType::ping)) {
    return json_answer(pong_response());
  }
  if (!interaction.application_id.empty() && interaction.application_id != application_id_) {
    spdlog::warn("interaction {} is for application {}, not ours (LEAP_BOT_APPLICATION_ID)",
                 interaction.id, interaction.application_id);
    return refusal(400);
  }
  switch (static_cast<InteractionType>(interaction.type)) {
    case InteractionType::application_command:
      return command(interaction, arrived);
    case InteractionType::autocomplete:
      return autocomplete(interaction);
    default:
      return refusal(400);  // components and modals: the bot sends none
  }
}

HttpAnswer Bot::command(const Interaction& interaction, Clock::TimePoint arrived) {
  auto read = read_command(interaction);
  if (const auto* usage = std::get_if<UsageError>(&read)) {
    return json_answer(ephemeral_response(usage->text));
  }
  if (const auto wait = rate_limit_.admit(interaction.user_id)) {
    return json_answer(ephemeral_response("You can start " + std::to_string(COMMANDS_PER_WINDOW) +
                                          " commands a minute. Try again in " +
                                          std::to_string(wait->count()) +
                                          (wait->count() == 1 ? " second." : " seconds.")));
  }
  ++in_flight_;
  const bool accepted =
      command_pool_.try_submit([this, interaction, request = std::get<CommandRequest>(read),
                                arrived] { run(interaction, request, arrived); });
  if (!accepted) {
    --in_flight_;
    spdlog::warn("interaction {}: the command queue is full", interaction.id);
    return json_answer(ephemeral_response(kBusy));
  }
  return json_answer(deferred_response());
}

void Bot::run(const Interaction& interaction, const CommandRequest& request,
              Clock::TimePoint arrived) {
  std::shared_ptr<const Answer> answer;
  try {
    answer = answers_.get(request_key(request), [&] { return services_.answer(request); });
  } catch (const std::exception& e) {
    spdlog::warn("interaction {}: the answer failed: {}", interaction.id, e.what());
    answer = std::make_shared<const Answer>(Answer{{kFailed, {}}});
  }
  sender_.deliver(interaction.id, interaction.token, *answer, arrived);
  --in_flight_;
}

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
  const auto* typed = std::get_if<std::string>(&focused->value);
  return json_answer(autocomplete_response(expirations_.choices(
      interaction.user_id, *symbol_text, typed ? *typed : std::string(), AUTOCOMPLETE_WAIT)));
}

}  // namespace leap_bot
