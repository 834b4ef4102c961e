// The real leap-bot's HTTP front door under hostile connections, over loopback between the two
// stand-ins: connections held open slowly, idle or with a body that never comes, and bodies over
// the limit however they are framed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "bot_process.hpp"
#include "fake_discord.hpp"
#include "fake_market_server.hpp"
#include "raw_connections.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using leap::testing::HeldConnections;
using leap::testing::HoldKind;
using leap::testing::RawConnection;
using nlohmann::json;
using ::testing::HasSubstr;

std::string now_stamp() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// The demo's symbols, and SLOW: NVDA with its expirations a second late.
fake_market::Scenario scenario() {
  std::ifstream file(LEAP_DEMO_SCENARIO);
  json demo = json::parse(file);
  json slow = demo["symbols"]["NVDA"];
  slow["faults"] =
      json::array({{{"request", "expirations"}, {"kind", "slow"}, {"delay_ms", 1000}}});
  demo["symbols"]["SLOW"] = slow;
  return fake_market::parse_scenario(demo.dump());
}

class BotFrontDoor : public ::testing::Test {
 protected:
  BotFrontDoor() : market(scenario()) {
    market.start();
    discord.start();
  }
  ~BotFrontDoor() override {
    if (bot) bot->stop();
  }

  // The bot, started with at most `descriptors` open files when given (its connection cap
  // follows from them).
  void start_bot(std::optional<rlim_t> descriptors = std::nullopt) {
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    if (descriptors) {
      rlimit lowered = saved;
      lowered.rlim_cur = *descriptors;
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    bot = std::make_unique<testing::BotProcess>(
        LEAP_BOT_PATH, std::map<std::string, std::string>{
                           {"LEAP_BOT_PUBLIC_KEY", discord.public_key_hex()},
                           {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
                           {"LEAP_BOT_API_URL", discord.api_url()},
                           {"LEAP_MARKET_DATA_URL", market.url()},
                           {"LEAP_BOT_LISTEN", "127.0.0.1:0"}});
    ::setrlimit(RLIMIT_NOFILE, &saved);
    const std::string base = bot->base();
    port = std::stoi(base.substr(base.rfind(':') + 1));
  }

  // A fresh signed PING on a new connection answers {"type":1}.
  void expect_ping_answered() {
    const auto sent = discord.send(bot->endpoint(), fake_discord::ping_interaction());
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(json::parse(sent.body, nullptr, false), json::parse(R"({"type":1})"));
  }

  std::string signed_head(const std::string& body, const std::string& framing) {
    const std::string stamp = now_stamp();
    return "POST /interactions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "X-Signature-Ed25519: " +
           discord.sign(stamp, body) + "\r\nX-Signature-Timestamp: " + stamp + "\r\n" + framing +
           "\r\n";
  }

  fake_market::FakeMarketServer market;
  fake_discord::FakeDiscord discord;
  std::unique_ptr<testing::BotProcess> bot;
  int port = 0;
};

TEST_F(BotFrontDoor, HeldConnectionsOfEveryKindLeaveFreshSignedPingsAnswered) {
  start_bot();
  HeldConnections slow(port, HoldKind::slow_headers, 200);
  HeldConnections idle(port, HoldKind::idle, 200);
  HeldConnections half(port, HoldKind::half_body, 200);
  ASSERT_EQ(slow.open() + idle.open() + half.open(), 600u);

  // PINGs for as long as it takes the bot to close a slow and a half-sent connection (their
  // deadlines), and a few more after their replacements come.
  int pings = 0;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while ((slow.closed_by_server() == 0 || half.closed_by_server() == 0 || pings < 12) &&
         std::chrono::steady_clock::now() < give_up) {
    expect_ping_answered();
    ++pings;
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_GT(slow.closed_by_server(), 0u) << "a connection sending a byte a second is never closed";
  EXPECT_GT(half.closed_by_server(), 0u) << "a body that never comes is waited for forever";
  // Idle connections are kept while there is room (a proxy's pool).
  EXPECT_EQ(idle.closed_by_server(), 0u);
  EXPECT_EQ(idle.open(), 200u);
  EXPECT_GT(slow.open() + half.open(), 300u);  // the attack still on when the PINGs came
}

// What the bot may grow by while refusing the bodies below: a few buffers, far from one body.
// The address sanitizer's allocator keeps freed memory in quarantine, so it gets more room.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAP_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LEAP_TEST_UNDER_ASAN)
constexpr long kHeldBodiesBoundKb = 32 * 1024;
#else
constexpr long kHeldBodiesBoundKb = 8 * 1024;
#endif

TEST_F(BotFrontDoor, BodiesOverTheLimitAreRefusedWithoutBeingHeld) {
  start_bot();
  const long resident_before = leap::testing::status_kb(bot->pid(), "VmRSS");

  // A Content-Length over the limit: the answer comes before any of the body is sent.
  {
    RawConnection announced(port);
    ASSERT_TRUE(announced.send(signed_head("", "Content-Length: 104857600\r\n")));
    EXPECT_EQ(announced.read_status(10s), 413);
  }

  // Chunked bodies of 256 MiB, eight at once, unsigned: refused while they are sent.
  std::vector<std::thread> senders;
  std::vector<int> statuses(8, -1);
  std::vector<std::size_t> sent(8, 0);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    senders.emplace_back([&, i] {
      RawConnection connection(port);
      statuses[i] = leap::testing::send_chunked(
          connection,
          "POST /interactions HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
          256u << 20, 1u << 20, &sent[i]);
    });
  }
  for (auto& sender : senders) sender.join();
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    EXPECT_EQ(statuses[i], 413);
    EXPECT_LT(sent[i], 64u << 20) << "the body was read on long after the limit";
  }

  // Signed, in chunks of 64 KiB: the signature does not make it readable.
  const std::string signed_body(1u << 20, 'x');
  RawConnection signed_connection(port);
  std::size_t signed_sent = 0;
  EXPECT_EQ(leap::testing::send_chunked(signed_connection,
                                        signed_head(signed_body, "Transfer-Encoding: chunked\r\n"),
                                        signed_body.size(), 64u << 10, &signed_sent),
            413);

  const long peak = leap::testing::status_kb(bot->pid(), "VmHWM");
  EXPECT_LT(peak - resident_before, kHeldBodiesBoundKb) << "kB more than at rest: bodies were held";
  expect_ping_answered();
}

TEST_F(BotFrontDoor, ChunkedAndPipelinedRequestsWithinTheLimitAreAnsweredInOrder) {
  start_bot();
  const std::string ping = fake_discord::ping_interaction().dump();
  RawConnection connection(port);
  // A signed PING in two chunks, then a health check and a wrong path, in one write.
  const std::string first = ping.substr(0, 5);
  const std::string rest = ping.substr(5);
  char first_size[16];
  char rest_size[16];
  std::snprintf(first_size, sizeof first_size, "%zx", first.size());
  std::snprintf(rest_size, sizeof rest_size, "%zx", rest.size());
  ASSERT_TRUE(connection.send(signed_head(ping, "Transfer-Encoding: chunked\r\n") + first_size +
                              "\r\n" + first + "\r\n" + rest_size + "\r\n" + rest +
                              "\r\n0\r\n\r\n" + "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                              "HEAD /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                              "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_EQ(connection.read_status(10s), 200);
  EXPECT_EQ(json::parse(connection.body(), nullptr, false), json::parse(R"({"type":1})"));
  EXPECT_THAT(connection.head(), HasSubstr("Content-Type: application/json"));
  ASSERT_EQ(connection.read_status(10s), 200);
  EXPECT_EQ(connection.body(), "ok");
  EXPECT_THAT(connection.head(), HasSubstr("Content-Type: text/plain"));
  // HEAD: the length of the body, without it.
  ASSERT_EQ(connection.read_status(10s, true), 200);
  EXPECT_THAT(connection.head(), HasSubstr("Content-Length: 2"));
  EXPECT_EQ(connection.read_status(10s), 404);
}

TEST_F(BotFrontDoor, WhenConnectionsRunShortTheOldestIdleGoFirstThenNewOnesAreRefused) {
  // 256 descriptors: room for 128 connections.
  start_bot(256);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 128; ++i) idle.push_back(std::make_unique<RawConnection>(port));
  std::this_thread::sleep_for(200ms);  // all of them accepted
  expect_ping_answered();
  EXPECT_TRUE(idle.front()->readable(2s)) << "the longest idle connection is kept";
  EXPECT_EQ(idle.front()->read_status(1s), 0);  // closed without a word
  EXPECT_FALSE(idle.back()->readable());

  // Every connection busy sending its headers: a new one is told so and closed.
  std::vector<std::unique_ptr<RawConnection>> busy;
  for (int i = 0; i < 128; ++i) {
    busy.push_back(std::make_unique<RawConnection>(port));
    busy.back()->send("POST /interactions HTTP/1.1\r\n");
  }
  std::this_thread::sleep_for(200ms);
  for (const auto& connection : idle) EXPECT_TRUE(connection->readable(1s));
  RawConnection refused(port);
  EXPECT_EQ(refused.read_status(5s), 503);
}

TEST_F(BotFrontDoor, StopClosesHeldConnectionsAndLetsAnAnswerInProgressFinish) {
  start_bot();
  HeldConnections idle(port, HoldKind::idle, 200);
  HeldConnections slow(port, HoldKind::slow_headers, 100);
  HeldConnections half(port, HoldKind::half_body, 100);
  expect_ping_answered();

  // An autocomplete waits on the slow market when the stop comes: it still gets its choices.
  fake_discord::Sent choices;
  std::thread asking([&] {
    choices = discord.send(bot->endpoint(), fake_discord::autocomplete_interaction(
                                                "7", "auto", "1700000000000000001", "leap",
                                                {{"symbol", "SLOW"}, {"expiration", "", 3, true}}));
  });
  while (market.stats().requests == 0) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(bot->stop(), 0);  // not killed after the grace period
  asking.join();
  EXPECT_EQ(choices.status, 200);
  const json answer = json::parse(choices.body, nullptr, false);
  EXPECT_EQ(answer["type"], 8);
  EXPECT_FALSE(answer["data"]["choices"].empty()) << choices.body;
  bot.reset();
}

}  // namespace
}  // namespace leap_bot
