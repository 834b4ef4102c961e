// Two or three real leap-bot processes sharing one Redis, between the Discord and market-data
// stand-ins: to a user and to the market they behave as one instance does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <future>
#include <leap/leap.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "bot_process.hpp"
#include "fake_discord.hpp"
#include "leap_bot/answers.hpp"
#include "market_fixture.hpp"
#include "redis_test_support.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::HasSubstr;
using testing::OwnRedisServer;
using testing::raw_command;

constexpr const char* kRestarting = "The bot is restarting. Try again in a minute.";
const std::vector<std::string> kSymbols = {"NVDA", "AAPL", "AMZN", "MANY"};

// The demo's symbols, MANY (a listing of two messages) and SLOW0 to SLOW3, whose expirations
// take most of a second.
json scenario() {
  std::ifstream file(LEAP_DEMO_SCENARIO);
  json demo = json::parse(file);
  json many = demo["symbols"]["NVDA"];
  many["expirations"] = json::array();
  for (int i = 0; i < 30; ++i) many["expirations"].push_back(280 + 14 * i);
  demo["symbols"]["MANY"] = many;
  json slow = demo["symbols"]["NVDA"];
  slow["faults"] = json::array({{{"request", "expirations"}, {"kind", "slow"}, {"delay_ms", 800}}});
  for (int i = 0; i < 4; ++i) demo["symbols"]["SLOW" + std::to_string(i)] = slow;
  return demo;
}

std::vector<std::string> contents(const std::vector<fake_discord::RecordedCall>& calls) {
  std::vector<std::string> seen;
  for (const auto& call : calls) seen.push_back(call.payload.value("content", "<none>"));
  return seen;
}

std::string user(int n) {
  return std::to_string(1700000000000000000ULL + static_cast<unsigned long long>(n));
}

// Instances on one Redis database of their own (each test its own, flushed first), so that tests
// running at once on the fixture's Redis never share an answer or a user's window.
class BotInstances : public ::testing::Test {
 protected:
  BotInstances() : market(scenario().dump()), installed(market.client) { discord.start(); }
  ~BotInstances() override {
    for (auto& bot : bots) bot->stop();
  }

  // What a listing of each symbol says, asked before the bots start (and before the market's
  // requests are counted).
  void expect_listings(const std::vector<std::string>& symbols) {
    for (const auto& symbol : symbols) {
      auto& texts = expected[symbol];
      for (const auto& message : answer_of_result(leap::list_leap_expirations(symbol))) {
        texts.push_back(message.content);
      }
    }
  }

  void start(std::size_t count, int redis_port, int database) {
    for (std::size_t i = 0; i < count; ++i) {
      bots.push_back(std::make_unique<testing::BotProcess>(
          LEAP_BOT_PATH,
          std::map<std::string, std::string>{
              {"LEAP_BOT_PUBLIC_KEY", discord.public_key_hex()},
              {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
              {"LEAP_BOT_API_URL", discord.api_url()},
              {"LEAP_MARKET_DATA_URL", market.server.url()},
              {"LEAP_BOT_LISTEN", "127.0.0.1:0"},
              {"LEAP_BOT_REDIS_URL", "redis://127.0.0.1:" + std::to_string(redis_port) + "/" +
                                         std::to_string(database)}}));
    }
  }
  void start_on_fixture(std::size_t count, int database) {
    // raw_command opens a fresh connection each time: the script flushes within the database.
    raw_command(testing::fixture_redis_port(),
                {"EVAL", "redis.call('SELECT', ARGV[1]) return redis.call('FLUSHDB')", "0",
                 std::to_string(database)});
    start(count, testing::fixture_redis_port(), database);
  }

  json send(std::size_t instance, const json& interaction) {
    const auto sent = discord.send(bots[instance]->endpoint(), interaction);
    EXPECT_EQ(sent.status, 200) << sent.body;
    return json::parse(sent.body, nullptr, false);
  }
  json listing(std::size_t instance, const std::string& token, const std::string& symbol,
               const std::string& user_id) {
    return send(instance, fake_discord::command_interaction(next_id(), token, user_id, "leap",
                                                            {{"symbol", symbol}}));
  }
  std::string next_id() { return std::to_string(1800000000000000000ULL + ++serial); }
  std::vector<fake_discord::RecordedCall> messages(const std::string& token, std::size_t count) {
    EXPECT_TRUE(discord.wait_for_messages(token, count, 20s)) << token;
    return fake_discord::accepted(discord.calls_for(token));
  }
  std::string health(std::size_t instance) {
    httplib::Client client(bots[instance]->base());
    const auto answer = client.Get("/healthz");
    return answer && answer->status == 200 ? answer->body : "<no answer>";
  }
  // The health of an instance once it says `text` (it looks at Redis every second), or the last
  // one seen after 10 s.
  std::string health_once(std::size_t instance, const std::string& text) {
    std::string seen = health(instance);
    for (int i = 0; i < 100 && seen != text; ++i) {
      std::this_thread::sleep_for(100ms);
      seen = health(instance);
    }
    return seen;
  }
  // Once no webhook call has come for a while: room for any (wrong) second post to show.
  void settle() { std::this_thread::sleep_for(700ms); }

  leap::testing::LoopbackMarket market;
  leap::testing::InstalledClient installed;
  fake_discord::FakeDiscord discord;
  std::vector<std::unique_ptr<testing::BotProcess>> bots;
  int serial = 0;
  std::map<std::string, std::vector<std::string>> expected;  // by symbol
};

TEST_F(BotInstances, UsersSpreadOverThreeInstancesCostOneListingPerSymbol) {
  expect_listings(kSymbols);
  const long before = market.requests("expirations");
  start_on_fixture(3, 2);
  for (std::size_t i = 0; i < bots.size(); ++i) EXPECT_EQ(health(i), "ok\nstate: redis");
  // 12 users × 4 commands, round-robin over the instances, all sent at once.
  std::vector<std::future<json>> sent;
  std::map<std::string, std::string> symbol_of;  // by token
  for (int u = 0; u < 12; ++u) {
    for (int c = 0; c < 4; ++c) {
      const auto token = "u" + std::to_string(u) + "c" + std::to_string(c);
      const auto& symbol = kSymbols[static_cast<std::size_t>(u + c) % kSymbols.size()];
      symbol_of[token] = symbol;
      const auto id = next_id();
      const auto instance = static_cast<std::size_t>(u * 4 + c) % bots.size();
      sent.push_back(std::async(std::launch::async, [=, this] {
        return send(instance, fake_discord::command_interaction(id, token, user(u), "leap",
                                                                {{"symbol", symbol}}));
      }));
    }
  }
  for (auto& answer : sent) EXPECT_EQ(answer.get(), json::parse(R"({"type":5})"));
  std::map<std::string, std::vector<std::string>> received;
  for (const auto& [token, symbol] : symbol_of) {
    received[token] = contents(messages(token, expected[symbol].size()));
  }
  settle();
  EXPECT_EQ(market.requests("expirations") - before, static_cast<long>(kSymbols.size()));

  for (const auto& [token, symbol] : symbol_of) {
    EXPECT_EQ(received[token], expected[symbol]) << token;
    EXPECT_EQ(discord.calls_for(token).size(), received[token].size()) << token;
  }
}

TEST_F(BotInstances, OneUsersLimitIsFiveAMinuteAcrossAllInstances) {
  start_on_fixture(3, 3);
  int admitted = 0;
  std::vector<std::string> refusals;
  for (int i = 0; i < 15; ++i) {
    const auto answer = listing(static_cast<std::size_t>(i) % bots.size(),
                                "limit" + std::to_string(i), "NVDA", user(99));
    if (answer == json::parse(R"({"type":5})")) {
      ++admitted;
    } else {
      refusals.push_back(answer["data"]["content"]);
      EXPECT_EQ(answer["data"]["flags"], 64);  // ephemeral
    }
  }
  EXPECT_EQ(admitted, 5);
  ASSERT_EQ(refusals.size(), 10u);
  for (const auto& text : refusals) {
    EXPECT_THAT(text, HasSubstr("You can start 5 commands a minute. Try again in ")) << text;
  }
  // Another user is not held by the first one's window.
  EXPECT_EQ(listing(1, "other", "NVDA", user(98)), json::parse(R"({"type":5})"));
}

TEST_F(BotInstances, AnInteractionDeliveredToTwoInstancesIsPostedOnce) {
  expect_listings({"MANY"});
  start_on_fixture(2, 4);
  const json replayed =
      fake_discord::command_interaction(next_id(), "twice", user(5), "leap", {{"symbol", "MANY"}});
  const auto first = send(0, replayed);
  EXPECT_EQ(first, json::parse(R"({"type":5})"));
  EXPECT_EQ(send(1, replayed), first);
  // The same body to both instances at once, twice each.
  const json at_once = fake_discord::command_interaction(next_id(), "at-once", user(6), "leap",
                                                         {{"symbol", "MANY"}});
  std::vector<std::future<json>> sends;
  for (std::size_t i = 0; i < 4; ++i) {
    sends.push_back(std::async(std::launch::async, [&, i] { return send(i % 2, at_once); }));
  }
  for (auto& sent : sends) EXPECT_EQ(sent.get(), json::parse(R"({"type":5})"));

  EXPECT_EQ(contents(messages("twice", 2)), expected["MANY"]);
  EXPECT_EQ(contents(messages("at-once", 2)), expected["MANY"]);
  settle();
  EXPECT_EQ(discord.calls_for("twice").size(), 2u);
  EXPECT_EQ(discord.calls_for("at-once").size(), 2u);
}

TEST_F(BotInstances, RedisStoppedMidRunLeavesEveryInteractionAnsweredAndNonePostedTwice) {
  expect_listings(kSymbols);
  OwnRedisServer redis;
  start(2, redis.port(), 0);
  EXPECT_EQ(health(0), "ok\nstate: redis");
  std::vector<std::pair<std::string, json>> sent;  // token, interaction
  auto send_new = [&](int n) {
    const auto token = "outage" + std::to_string(n);
    const auto interaction =
        fake_discord::command_interaction(next_id(), token, user(200 + n), "leap",
                                          {{"symbol", kSymbols[static_cast<std::size_t>(n) % 3]}});
    EXPECT_EQ(send(static_cast<std::size_t>(n) % 2, interaction), json::parse(R"({"type":5})"));
    sent.emplace_back(token, interaction);
  };
  for (int n = 0; n < 6; ++n) send_new(n);
  redis.stop();
  for (int n = 6; n < 16; ++n) send_new(n);
  // Repeats during the outage, to the instance that took each: answered as before, once.
  for (std::size_t i = 6; i < sent.size(); ++i) {
    EXPECT_EQ(send((i % 2), sent[i].second), json::parse(R"({"type":5})"));
  }
  for (std::size_t i = 0; i < bots.size(); ++i) {
    EXPECT_EQ(health_once(i, "ok\nstate: memory (redis unavailable)"),
              "ok\nstate: memory (redis unavailable)");
  }

  for (const auto& [token, interaction] : sent) {
    const auto symbol = interaction["data"]["options"][0]["value"].get<std::string>();
    EXPECT_EQ(contents(messages(token, expected[symbol].size())), expected[symbol]) << token;
  }
  settle();
  for (const auto& [token, interaction] : sent) {
    const auto symbol = interaction["data"]["options"][0]["value"].get<std::string>();
    EXPECT_EQ(discord.calls_for(token).size(), expected[symbol].size()) << token;
  }
  // Outages are logged when they start, not for each request.
  for (auto& bot : bots) {
    const auto log = bot->log();
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 6) << log;
  }

  redis.start();
  EXPECT_EQ(health_once(0, "ok\nstate: redis"), "ok\nstate: redis");
}

TEST_F(BotInstances, TermToOneInstanceWithManyInFlightDeliversEveryStartedAnswerOnce) {
  std::vector<std::string> slow;
  for (int i = 0; i < 4; ++i) slow.push_back("SLOW" + std::to_string(i));
  expect_listings(slow);
  expect_listings({"NVDA"});
  start_on_fixture(2, 5);
  // 4 slow symbols × 15 users, alternating between the instances.
  std::map<std::string, std::string> symbol_of;
  for (int u = 0; u < 60; ++u) {
    const auto token = "term" + std::to_string(u);
    symbol_of[token] = "SLOW" + std::to_string(u % 4);
    EXPECT_EQ(listing(static_cast<std::size_t>(u) % 2, token, symbol_of[token], user(300 + u)),
              json::parse(R"({"type":5})"));
  }
  std::this_thread::sleep_for(300ms);  // the first answers are under way on both
  std::size_t answered_before = 0;
  for (const auto& [token, symbol] : symbol_of) {
    answered_before += !fake_discord::accepted(discord.calls_for(token)).empty();
  }
  EXPECT_LT(answered_before, symbol_of.size() / 2);  // many still in flight
  EXPECT_EQ(bots[0]->stop(30s), 0);

  std::map<std::string, std::vector<std::string>> received;
  for (const auto& [token, symbol] : symbol_of) received[token] = contents(messages(token, 1));
  settle();
  std::size_t restarting = 0;
  for (const auto& [token, symbol] : symbol_of) {
    received[token] = contents(fake_discord::accepted(discord.calls_for(token)));
    EXPECT_EQ(discord.calls_for(token).size(), received[token].size()) << token;
    if (received[token] == std::vector<std::string>{kRestarting}) {
      ++restarting;
      continue;
    }
    EXPECT_EQ(received[token], expected[symbol]) << token;
  }
  EXPECT_LT(restarting, 30u);  // only the stopped instance's queue, if any, was told
  // The surviving instance still serves.
  EXPECT_EQ(listing(1, "after", "NVDA", user(400)), json::parse(R"({"type":5})"));
  EXPECT_EQ(contents(messages("after", expected["NVDA"].size())), expected["NVDA"]);
}

}  // namespace
}  // namespace leap_bot
