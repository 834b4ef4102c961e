// leap-bot: the chat front end. Serves Discord's application commands /leap and /leap-compare
// over HTTP, or registers them with Discord.
#include <curl/curl.h>
#include <sodium.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "leap_bot/bot.hpp"
#include "leap_bot/clock.hpp"
#include "leap_bot/command_line.hpp"
#include "leap_bot/command_set.hpp"
#include "leap_bot/config.hpp"
#include "leap_bot/curl_transport.hpp"
#include "leap_bot/heap.hpp"
#include "leap_bot/http_front.hpp"
#include "leap_bot/redis_client.hpp"
#include "leap_bot/redis_shared_state.hpp"

namespace {

// Printed alone to stderr after a usage error, and ahead of kHelp on stdout when help is asked
// for.
constexpr const char* kUsage =
    "Usage: leap-bot [serve]\n"
    "  or:  leap-bot register [--guild ID]\n";

constexpr const char* kHelp =
    "\n"
    "Answers the chat commands /leap and /leap-compare of a Discord application over HTTP:\n"
    "Discord posts each command to the Interactions Endpoint URL, which a reverse proxy with\n"
    "TLS forwards to this program.\n"
    "\n"
    "Commands:\n"
    "serve        (the default) listens for interactions: POST /interactions, and GET /healthz\n"
    "             which answers 'ok'. Every request must carry Discord's Ed25519 signature.\n"
    "register     puts the command set (/leap, /leap-compare) to Discord, for every server,\n"
    "             or with --guild ID for one server only (takes effect at once), and prints\n"
    "             what it registered.\n"
    "\n"
    "Environment:\n"
    "LEAP_BOT_PUBLIC_KEY      the application's public key, 64 hex digits (serve)\n"
    "LEAP_BOT_APPLICATION_ID  the application's id (always)\n"
    "LEAP_BOT_TOKEN           the bot token (register only; never printed)\n"
    "LEAP_BOT_LISTEN          address and port to listen on (default 127.0.0.1:8787)\n"
    "LEAP_BOT_API_URL         base URL of the Discord API (default https://discord.com/api/v10)\n"
    "LEAP_MARKET_DATA_URL     market-data server of the shape of Yahoo Finance (tests, demos)\n"
    "\n"
    "Exit status: 0 on success, 1 when serving or registering failed, 2 for a usage or\n"
    "configuration error.\n";

int usage_error(const std::string& problem) {
  std::cerr << "leap-bot: " << problem << "\n" << kUsage;
  return 2;
}

// Reads settings from the environment through a callback. Problems come back as a ConfigError
// value, which main turns into exit status 2.
std::variant<leap_bot::Config, leap_bot::ConfigError> configuration(leap_bot::Mode mode) {
  return leap_bot::read_config(mode, [](const char* name) { return std::getenv(name); });
}

// Runs until SIGINT or SIGTERM and returns the exit status. The order of the locals matters: they
// are destroyed in reverse, so the bot goes before the Redis client, the transport and the clock
// it was built with.
int serve(const leap_bot::Config& config) {
  leap_bot::give_back_large_blocks();
  // SIGINT and SIGTERM are left to sigwait below by every thread started from here on.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // A new thread inherits this mask, so it must be set before the first one starts. A thread with
  // these signals unblocked could take the default action, which ends the process without the
  // orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  leap_bot::SystemClock clock;
  leap_bot::CurlWebhookTransport transport;
  // With Redis, the instances behind one address share their limit, answers and interactions.
  std::unique_ptr<leap_bot::RedisClient> redis;
  std::optional<leap_bot::InstanceSharing> sharing;
  if (config.redis) {
    redis = std::make_unique<leap_bot::RedisClient>(*config.redis, clock);
    auto state = std::make_shared<leap_bot::RedisSharedState>(*redis);
    // The probe below keeps this bare pointer, which stays valid because `redis` is declared
    // before the bot and outlives it.
    auto* client = redis.get();
    // One state object fills all three shared roles. The PING goes through the same back-off as
    // other commands: during an outage it fails at once, and the first one after the wait can be
    // the attempt that ends the outage.
    sharing = leap_bot::InstanceSharing{state, state, state,
                                        [client] { return client->command({"PING"}).has_value(); }};
    spdlog::info("sharing the limit, answers and interactions through Redis at {}",
                 config.redis->describe());
  }
  leap_bot::Bot bot(config, clock, transport, {}, std::move(sharing));
  leap_bot::HttpFront front(bot);
  const int port = front.bind(config.listen_host, config.listen_port);
  if (port < 0) {
    std::cerr << "leap-bot: cannot listen on " << config.listen_host << ":" << config.listen_port
              << "\n";
    return 1;
  }
  const bool v6 = config.listen_host.find(':') != std::string::npos;
  // The port shown is the one bind() returned. std::endl flushes, so a program reading this
  // through a pipe sees the line before sigwait blocks.
  std::cout << "leap-bot: listening on http://" << (v6 ? "[" : "") << config.listen_host
            << (v6 ? "]" : "") << ":" << port << "/interactions" << std::endl;

  // Written by the server thread and read only after join(), which orders the two accesses, so it
  // needs no atomic.
  bool served = true;
  std::thread server([&] { served = front.serve(); });
  int received = 0;
  sigwait(&stop_signals, &received);
  spdlog::info("stopping");
  // The front stops first and its thread is joined, so serve() has returned before the bot is told
  // to stop.
  front.stop();
  server.join();
  const bool finished = bot.stop();
  clock.interrupt();
  const int status = served ? 0 : 1;
  if (!finished) {
    // Their users were told; what still runs (a market or Discord request) is not waited for.
    spdlog::default_logger()->flush();
    // _Exit runs no destructors, which would otherwise tear down the transport and clock while
    // work still uses them. It need not flush buffered output either, hence the flushes by hand.
    std::fflush(stdout);
    std::_Exit(status);
  }
  return status;
}

// An empty `guild` gives /applications/ID/commands, guild 42 gives
// /applications/ID/guilds/42/commands. The PUT replaces the whole set in that scope, so a command
// absent from command_set_json() disappears from Discord.
int register_commands(const leap_bot::Config& config, const std::string& guild) {
  const std::string path = "/applications/" + config.application_id +
                           (guild.empty() ? "" : "/guilds/" + guild) + "/commands";
  const std::string commands = leap_bot::command_set_json();
  const auto reply = leap_bot::send_json("PUT", config.api_url + path, commands,
                                         {{"Authorization", "Bot " + config.token}});
  // Status 0 means no HTTP answer came, so the reason is in `error`; with a real status it is in
  // the body.
  if (reply.status == 0) {
    std::cerr << "leap-bot: no answer from " << config.api_url << ": " << reply.error << "\n";
    return 1;
  }
  if (reply.status < 200 || reply.status >= 300) {
    // The body is cut to 2000 bytes so that a long error page does not flood the terminal.
    std::cerr << "leap-bot: Discord refused the commands (HTTP " << reply.status
              << "): " << reply.body.substr(0, 2000) << "\n";
    return 1;
  }
  std::cout << "Registered /leap and /leap-compare "
            << (guild.empty() ? "for every server" : "for server " + guild)
            << " (global commands can take a while to show):\n"
            << commands << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program's name. argc may be 0, and then the range is empty instead of starting past
  // its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const leap_bot::CommandLine command_line = leap_bot::parse_command_line(arguments);
  // Answered before the environment is read, so help works with nothing configured.
  if (std::holds_alternative<leap_bot::ShowHelp>(command_line)) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (const auto* error = std::get_if<leap_bot::CommandLineError>(&command_line)) {
    return usage_error(error->problem);
  }
  const auto& invocation = std::get<leap_bot::Invocation>(command_line);
  const bool registering = invocation.mode == leap_bot::Mode::register_commands;
  const std::string& guild = invocation.guild;

  // Log lines go to stderr, leaving stdout to the program's own output. The "mt" logger locks, as
  // several threads log.
  spdlog::set_default_logger(spdlog::stderr_logger_mt("leap-bot"));
  auto read = configuration(invocation.mode);
  if (const auto* error = std::get_if<leap_bot::ConfigError>(&read)) {
    std::cerr << "leap-bot: " << error->message << "\n";
    return 2;
  }
  const auto& config = std::get<leap_bot::Config>(read);
  // Both libraries are set up before serve() starts any thread. sodium_init() returns 1 when
  // already initialised, so only a negative result is a failure.
  if (sodium_init() < 0 || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::cerr << "leap-bot: the cryptography or HTTP library could not start\n";
    return 1;
  }
  try {
    return registering ? register_commands(config, guild) : serve(config);
  } catch (const std::exception& e) {
    std::cerr << "leap-bot: " << e.what() << "\n";
    return 1;
  }
}
