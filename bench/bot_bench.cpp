// leap-bot under load: 2,000 signed interactions from 32 connections on loopback, against the
// local stand-ins of Discord and the market data. Prints the latency of the deferred answer
// (median, p99), the time until each interaction's messages were all delivered, the market-data
// requests made, and the bot's memory (peak, and resident after each quarter of the load).
//   bot_bench [--instances N] [--hold slow|idle|half=N]... [--chunked N] [INTERACTIONS]
//             [CONNECTIONS]
//   bot_bench soak [COMMANDS_A_SECOND] [MINUTES]   (100 a second for 10 minutes; see bot_soak.cpp)
// --hold keeps N hostile connections open during the load (headers a byte a second, idle, or a
// body announced and never sent), each opened again when the bot closes it; --chunked sends N
// chunked bodies of 256 MiB at once after the load and reports the bot's memory meanwhile.
// --instances N runs N bots sharing a redis-server of the bench's own, the interactions spread
// over them round-robin (the attacks go to the first).
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_redis.hpp"
#include "bot_process.hpp"
#include "bot_soak.hpp"
#include "fake_discord.hpp"
#include "fake_market_server.hpp"
#include "leap_common/dates.hpp"
#include "raw_connections.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Counts from the local day of the run, so the expirations asked for lie ahead whenever the bench
// is started.
std::string in_days(int days) {
  return leap::format_iso_date(leap::add_days(leap::today_local(), days));
}

// Takes a copy, so sorting it leaves the caller's values in the order of the interactions. An
// empty list gives 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank, with no interpolation: for 2,000 values, p 0.99 gives 1979.01 + 0.5, cut to
  // index 1979, and p 1.0 gives index 1999, the maximum.
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Four kinds of question: two listings and two evaluations (with their charts).
json interaction(int i, const std::string& token, const std::string& eval_nvda,
                 const std::string& eval_aapl) {
  // Ids differ by i alone, so an interaction has the same id in every run.
  const std::string id = std::to_string(1900000000000000000ULL + static_cast<unsigned>(i));
  // A user per four interactions: within the limit of five a minute.
  const std::string user = std::to_string(1950000000000000000ULL + static_cast<unsigned>(i / 4));
  using Option = fake_discord::CommandOption;
  // Four neighbouring values of i share a user and cover the four kinds once: 4 to 7 are one
  // user's two listings and two evaluations.
  switch (i % 4) {
    case 0:
      return fake_discord::command_interaction(id, token, user, "leap", {{"symbol", "NVDA"}});
    case 1:
      return fake_discord::command_interaction(id, token, user, "leap", {{"symbol", "aapl"}});
    case 2:
      return fake_discord::command_interaction(
          id, token, user, "leap",
          {Option{"symbol", "NVDA"}, Option{"strike", 150, 10}, Option{"expiration", eval_nvda}});
    default:
      return fake_discord::command_interaction(
          id, token, user, "leap",
          {Option{"symbol", "AAPL"}, Option{"strike", 245, 10}, Option{"expiration", eval_aapl},
           Option{"contracts", 3, 4}});
  }
}

// N chunked bodies of 256 MiB at once, unsigned: their answers and the bot's resident memory
// (sampled every few milliseconds) meanwhile.
void chunked_attack(pid_t bot, int port, int bodies) {
  const long before_kb = leap::testing::status_kb(bot, "VmRSS");
  std::atomic<bool> done{false};
  long highest_kb = before_kb;
  std::thread sampler([&] {
    while (!done) {
      highest_kb = std::max(highest_kb, leap::testing::status_kb(bot, "VmRSS"));
      std::this_thread::sleep_for(5ms);
    }
  });
  std::map<int, int> statuses;
  std::mutex statuses_mutex;
  std::vector<std::thread> senders;
  const auto started = Clock::now();
  for (int b = 0; b < bodies; ++b) {
    senders.emplace_back([&] {
      leap::testing::RawConnection connection(port);
      const int status = leap::testing::send_chunked(
          connection,
          "POST /interactions HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
          std::size_t{256} << 20, std::size_t{1} << 20);
      std::lock_guard lock(statuses_mutex);
      ++statuses[status];
    });
  }
  for (auto& sender : senders) sender.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  done = true;
  sampler.join();
  std::printf("%d chunked bodies of 256 MiB at once: answered", bodies);
  for (const auto& [status, count] : statuses) std::printf(" HTTP %d x%d", status, count);
  std::printf(" in %.2f s; bot memory before %.1f MB, highest meanwhile %.1f MB, after %.1f MB\n",
              seconds, static_cast<double>(before_kb) / 1024,
              static_cast<double>(highest_kb) / 1024,
              static_cast<double>(leap::testing::status_kb(bot, "VmRSS")) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "soak") {
    const int per_second = argc > 2 ? std::atoi(argv[2]) : 100;
    const int minutes = argc > 3 ? std::atoi(argv[3]) : 10;
    if (per_second <= 0 || minutes <= 0) {
      std::cerr << "usage: bot_bench soak [COMMANDS_A_SECOND] [MINUTES]\n";
      return 2;
    }
    return run_soak(per_second, minutes);
  }
  std::vector<std::pair<leap::testing::HoldKind, std::size_t>> holds;
  std::vector<std::string> holds_named;
  int chunked_bodies = 0;
  int instances = 0;  // none: one bot without Redis
  std::vector<std::string> positional;
  bool usage_ok = true;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--hold" && a + 1 < argc) {
      leap::testing::HoldKind kind{};
      std::size_t count = 0;
      usage_ok = usage_ok && leap::testing::parse_hold(argv[++a], kind, count);
      holds.emplace_back(kind, count);
      holds_named.push_back(argv[a]);
    } else if (arg == "--instances" && a + 1 < argc) {
      instances = std::atoi(argv[++a]);
      usage_ok = usage_ok && instances > 0;
    } else if (arg == "--chunked" && a + 1 < argc) {
      chunked_bodies = std::atoi(argv[++a]);
      usage_ok = usage_ok && chunked_bodies > 0;
    } else {
      positional.push_back(arg);
    }
  }
  const int total = positional.size() > 0 ? std::atoi(positional[0].c_str()) : 2000;
  const int connections = positional.size() > 1 ? std::atoi(positional[1].c_str()) : 32;
  if (!usage_ok || positional.size() > 2 || total <= 0 || connections <= 0) {
    std::cerr << "usage: bot_bench [--instances N] [--hold slow|idle|half=N]... [--chunked N] "
                 "[INTERACTIONS] [CONNECTIONS]\n";
    return 2;
  }

  fake_market::FakeMarketServer market(fake_market::load_scenario_file(LEAP_DEMO_SCENARIO));
  market.start();
  fake_discord::FakeDiscord discord;
  discord.start();
  std::map<std::string, std::string> environment = {
      {"LEAP_BOT_PUBLIC_KEY", discord.public_key_hex()},
      {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
      {"LEAP_BOT_API_URL", discord.api_url()},
      {"LEAP_MARKET_DATA_URL", market.url()},
      {"LEAP_BOT_LISTEN", "127.0.0.1:0"}};
  std::unique_ptr<BenchRedis> redis;
  if (instances > 0) {
    redis = std::make_unique<BenchRedis>();
    environment["LEAP_BOT_REDIS_URL"] = redis->url();
  }
  std::vector<std::unique_ptr<leap_bot::testing::BotProcess>> bots;
  for (int b = 0; b < std::max(1, instances); ++b) {
    bots.push_back(std::make_unique<leap_bot::testing::BotProcess>(LEAP_BOT_PATH, environment));
  }
  auto& bot = *bots.front();
  std::vector<long> idle_kb;
  for (const auto& each : bots) idle_kb.push_back(leap::testing::status_kb(each->pid(), "VmRSS"));
  const std::string base = bot.base();
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  std::vector<std::unique_ptr<leap::testing::HeldConnections>> held;
  for (const auto& [kind, count] : holds) {
    held.push_back(std::make_unique<leap::testing::HeldConnections>(port, kind, count));
  }
  if (!held.empty()) std::this_thread::sleep_for(2s);  // the slow ones under way

  const std::string eval_nvda = in_days(430);
  const std::string eval_aapl = in_days(458);
  std::vector<double> first_answer_ms(static_cast<std::size_t>(total), -1);
  std::vector<Clock::time_point> sent_at(static_cast<std::size_t>(total));
  std::vector<int> statuses(static_cast<std::size_t>(total), 0);
  std::vector<int> answer_types(static_cast<std::size_t>(total), 0);
  std::vector<std::vector<long>> rss_by_quarter(bots.size());  // by instance

  const auto started = Clock::now();
  const int quarter = std::max(1, total / 4);
  for (int from = 0; from < total; from += quarter) {
    const int to = std::min(total, from + quarter);
    std::atomic<int> next{from};
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
      clients.emplace_back([&] {
        // One kept-alive connection to each instance.
        std::vector<std::unique_ptr<httplib::Client>> to_instance;
        for (const auto& each : bots) {
          auto& client = *to_instance.emplace_back(std::make_unique<httplib::Client>(each->base()));
          client.set_keep_alive(true);
          // As Discord's own client: no wait between header and body.
          client.set_tcp_nodelay(true);
          client.set_read_timeout(10, 0);
        }
        for (int i = next++; i < to; i = next++) {
          auto& client = *to_instance[static_cast<std::size_t>(i) % to_instance.size()];
          const auto index = static_cast<std::size_t>(i);
          const std::string body =
              interaction(i, "bench" + std::to_string(i), eval_nvda, eval_aapl).dump();
          const std::string stamp =
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
          const httplib::Headers headers = {{"X-Signature-Ed25519", discord.sign(stamp, body)},
                                            {"X-Signature-Timestamp", stamp}};
          sent_at[index] = Clock::now();
          const auto result = client.Post("/interactions", headers, body, "application/json");
          first_answer_ms[index] =
              std::chrono::duration<double, std::milli>(Clock::now() - sent_at[index]).count();
          if (result) {
            statuses[index] = result->status;
            answer_types[index] = json::parse(result->body, nullptr, false).value("type", 0);
          }
        }
      });
    }
    for (auto& client : clients) client.join();
    // This quarter's messages delivered before the next starts, so memory is read at rest.
    for (int i = from; i < to; ++i) {
      if (answer_types[static_cast<std::size_t>(i)] == 5) {
        discord.wait_for_messages("bench" + std::to_string(i), 1, 60s);
      }
    }
    for (std::size_t b = 0; b < bots.size(); ++b) {
      rss_by_quarter[b].push_back(leap::testing::status_kb(bots[b]->pid(), "VmRSS"));
    }
  }
  const double wall_s = std::chrono::duration<double>(Clock::now() - started).count();

  // Completion: from sending to the last accepted message of the interaction. Listings of the
  // demo fit one message, so one message is all of an answer here.
  std::vector<double> completion_ms;
  int delivered = 0;
  int deferred = 0;
  for (int i = 0; i < total; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (answer_types[index] == 5) ++deferred;
    const auto calls = fake_discord::accepted(discord.calls_for("bench" + std::to_string(i)));
    if (calls.empty()) continue;
    ++delivered;
    completion_ms.push_back(
        std::chrono::duration<double, std::milli>(calls.back().at - sent_at[index]).count());
  }
  const auto stats = market.stats();
  std::printf("held during the load:");
  if (held.empty()) std::printf(" none");
  for (std::size_t h = 0; h < held.size(); ++h) {
    std::printf(" %s (open at the end %zu, closed by the bot %zu times)", holds_named[h].c_str(),
                held[h]->open(), held[h]->closed_by_server());
  }
  std::printf("\n");
  held.clear();

  std::printf("interactions %d from %d connections in %.2f s\n", total, connections, wall_s);
  std::map<std::string, int> others;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    if (answer_types[i] != 5) {
      ++others["HTTP " + std::to_string(statuses[i]) + " type " + std::to_string(answer_types[i])];
    }
  }
  std::printf("deferred answers (type 5): %d, others:", deferred);
  for (const auto& [what, count] : others) std::printf(" %s x%d", what.c_str(), count);
  std::printf("\n");
  std::printf("first answer: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
              percentile(first_answer_ms, 0.5), percentile(first_answer_ms, 0.99),
              percentile(first_answer_ms, 1.0));
  std::printf(
      "messages delivered: %d of %d interactions; completion median %.1f ms, p99 %.1f ms, "
      "max %.1f ms\n",
      delivered, total, percentile(completion_ms, 0.5), percentile(completion_ms, 0.99),
      percentile(completion_ms, 1.0));
  std::printf("market-data requests: %ld (", stats.requests);
  bool first = true;
  for (const auto& [kind, count] : stats.by_kind) {
    std::printf("%s%s %ld", first ? "" : ", ", kind.c_str(), count);
    first = false;
  }
  std::printf(") for 2 listings and 2 evaluations asked\n");
  for (std::size_t b = 0; b < bots.size(); ++b) {
    if (bots.size() > 1) std::printf("instance %zu: ", b + 1);
    std::printf("bot memory: idle %.1f MB, after each quarter",
                static_cast<double>(idle_kb[b]) / 1024);
    for (const long kb : rss_by_quarter[b]) std::printf(" %.1f", static_cast<double>(kb) / 1024);
    std::printf(" MB, peak %.1f MB\n",
                static_cast<double>(leap::testing::status_kb(bots[b]->pid(), "VmHWM")) / 1024);
  }
  if (redis) {
    std::printf("instances %zu sharing one redis-server (resident %.1f MB)\n", bots.size(),
                static_cast<double>(redis->resident_kb()) / 1024);
  }
  if (chunked_bodies > 0) chunked_attack(bot.pid(), port, chunked_bodies);
  for (std::size_t b = 0; b < bots.size(); ++b) {
    if (bots.size() > 1) std::printf("instance %zu: ", b + 1);
    std::printf("bot stopped with status %d\n", bots[b]->stop());
  }
  return delivered == total ? 0 : 1;
}
