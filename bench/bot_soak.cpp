// The soak of bot_bench: commands at a steady rate for minutes against the real leap-bot, with
// the demo market and a Discord that only counts what it is sent (a recording one would hold
// every chart of the soak in this process).
#include "bot_soak.hpp"

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bot_process.hpp"
#include "fake_discord.hpp"
#include "fake_market_server.hpp"
#include "leap_common/dates.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using Option = fake_discord::CommandOption;

constexpr int kConnections = 8;
// The demo scenario's NVDA: strikes 50 to 300 by 5 and its LEAP expirations, in days.
constexpr int kStrikes = 51;
constexpr std::array<int, 8> kLeapDays = {276, 304, 367, 430, 458, 542, 640, 731};
constexpr std::array<const char*, 3> kSymbols = {"NVDA", "AAPL", "AMZN"};

double megabytes(long kb) {
  return static_cast<double>(kb) / 1024;
}

// Mostly evaluations no two alike (strike, expiration and contracts vary, each with its chart);
// a listing and a comparison of the demo's symbols and an autocomplete of a new symbol in every
// twenty. Four commands per user: within the limit of five a minute.
json soak_interaction(long i, const std::string& token) {
  const std::string id = std::to_string(1800000000000000000ULL + static_cast<unsigned long>(i));
  const std::string user =
      std::to_string(1850000000000000000ULL + static_cast<unsigned long>(i / 4));
  const char* symbol = kSymbols[static_cast<std::size_t>(i / 20) % kSymbols.size()];
  switch (i % 20) {
    case 0:
      return fake_discord::command_interaction(id, token, user, "leap", {{"symbol", symbol}});
    case 10:
      return fake_discord::command_interaction(id, token, user, "leap-compare",
                                               {{"symbol", symbol}});
    case 5:
      return fake_discord::autocomplete_interaction(
          id, token, user, "leap",
          {{"symbol", "Q" + std::to_string(i)}, {"expiration", "", 3, /*focused=*/true}});
    default: {
      const long setup = i - i / 20 * 3;  // the evaluations counted alone
      const int strike = 50 + 5 * static_cast<int>(setup % kStrikes);
      const int days = kLeapDays[static_cast<std::size_t>(setup / kStrikes) % kLeapDays.size()];
      const auto contracts =
          1 + static_cast<int>(setup / (kStrikes * static_cast<long>(kLeapDays.size())) % 500);
      return fake_discord::command_interaction(
          id, token, user, "leap",
          {Option{"symbol", "NVDA"}, Option{"strike", strike, 10},
           Option{"expiration", leap::format_iso_date(leap::add_days(leap::today_local(), days))},
           Option{"contracts", contracts, 4}});
    }
  }
}

}  // namespace

int run_soak(int per_second, int minutes) {
  // Discord as a sink: every webhook call accepted and counted, nothing kept.
  httplib::Server sink;
  std::atomic<long> edits{0};
  std::atomic<long> followups{0};
  sink.Patch(R"(/api/v10/webhooks/.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++edits;
    res.set_content("{}", "application/json");
  });
  sink.Post(R"(/api/v10/webhooks/.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++followups;
    res.set_content("{}", "application/json");
  });
  const int sink_port = sink.bind_to_any_port("127.0.0.1");
  std::thread sink_thread([&] { sink.listen_after_bind(); });

  fake_market::FakeMarketServer market(fake_market::load_scenario_file(LEAP_DEMO_SCENARIO));
  market.start();
  const fake_discord::FakeDiscord signer;  // signs only; never started
  leap_bot::testing::BotProcess bot(
      LEAP_BOT_PATH,
      {{"LEAP_BOT_PUBLIC_KEY", signer.public_key_hex()},
       {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
       {"LEAP_BOT_API_URL", "http://127.0.0.1:" + std::to_string(sink_port) + "/api/v10"},
       {"LEAP_MARKET_DATA_URL", market.url()},
       {"LEAP_BOT_LISTEN", "127.0.0.1:0"}});
  std::printf("soak: %d commands a second for %d minutes; bot resident at rest %.1f MB\n",
              per_second, minutes, megabytes(leap::testing::status_kb(bot.pid(), "VmRSS")));
  std::fflush(stdout);

  const long total = static_cast<long>(per_second) * 60 * minutes;
  std::atomic<long> next{0};
  std::atomic<long> deferred{0};
  std::atomic<long> autocompleted{0};
  std::atomic<long> other{0};
  const auto started = Clock::now();
  const auto interval = std::chrono::duration_cast<Clock::duration>(1s) / per_second;
  std::vector<std::thread> clients;
  for (int c = 0; c < kConnections; ++c) {
    clients.emplace_back([&] {
      httplib::Client client(bot.base());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(10, 0);
      for (long i = next++; i < total; i = next++) {
        std::this_thread::sleep_until(started + interval * i);
        const std::string body = soak_interaction(i, "soak" + std::to_string(i)).dump();
        const std::string stamp =
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
        const httplib::Headers headers = {{"X-Signature-Ed25519", signer.sign(stamp, body)},
                                          {"X-Signature-Timestamp", stamp}};
        const auto result = client.Post("/interactions", headers, body, "application/json");
        const int type = result && result->status == 200
                             ? json::parse(result->body, nullptr, false).value("type", 0)
                             : 0;
        if (type == 5) {
          ++deferred;
        } else if (type == 8) {
          ++autocompleted;
        } else {
          ++other;
        }
      }
    });
  }

  long peak_rss = 0;
  for (int minute = 1; minute <= minutes; ++minute) {
    std::this_thread::sleep_until(started + std::chrono::minutes(minute));
    const long rss = leap::testing::status_kb(bot.pid(), "VmRSS");
    peak_rss = std::max(peak_rss, rss);
    std::printf(
        "minute %2d: %ld sent (%ld deferred, %ld autocompletes, %ld other), %ld answers "
        "delivered (+%ld follow-ups), %ld market-data requests, bot resident %.1f MB\n",
        minute, std::min(next.load(), total), deferred.load(), autocompleted.load(), other.load(),
        edits.load(), followups.load(), market.stats().requests, megabytes(rss));
    std::fflush(stdout);
  }
  for (auto& client : clients) client.join();
  // What was accepted is delivered before the last reading.
  const auto drain_until = Clock::now() + 60s;
  while (edits.load() < deferred.load() && Clock::now() < drain_until) {
    std::this_thread::sleep_for(100ms);
  }
  std::printf(
      "after the soak: %ld of %ld deferred answers delivered, bot resident %.1f MB, "
      "peak %.1f MB\n",
      edits.load(), deferred.load(), megabytes(leap::testing::status_kb(bot.pid(), "VmRSS")),
      megabytes(leap::testing::status_kb(bot.pid(), "VmHWM")));
  std::printf("bot stopped with status %d\n", bot.stop());
  sink.stop();
  sink_thread.join();
  return edits.load() == deferred.load() && other.load() == 0 ? 0 : 1;
}
