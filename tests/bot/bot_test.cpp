// The interactions endpoint without sockets: signed requests in, HTTP answers out, the work on
// the pool; the library and Discord replaced by counting fakes.
#include "leap_bot/bot.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <nlohmann/json.hpp>
#include <thread>

#include "bot_fakes.hpp"
#include "fake_discord.hpp"
#include "test_config.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeClock;
using testing::FakeTransport;
using ::testing::HasSubstr;

using testing::config_for;

// Calls Bot::handle directly with signed bodies. The two callbacks stand in for the library, one
// answering commands and the other looking up expirations. Each counts its calls, so a test can
// tell a shared or kept answer from a new one.
class BotTest : public ::testing::Test {
 protected:
  BotTest()
      : transport(nullptr),
        bot(config_for(discord), clock, transport,
            {[this](const CommandRequest& request) {
               ++answered;
               // With hold set, a job keeps its worker occupied until the test counts the latch
               // down.
               if (hold) hold->wait();
               return Answer{{"answer to " + request_key(request), {}}};
             },
             [this](const std::string& symbol) {
               ++looked_up;
               leap::ExpirationsAnswer answer;
               answer.price = 100;
               answer.expirations = {{"2026-01-16", 30}, {"2027-01-15", 300}, {"2027-12-17", 636}};
               // Compared in upper case: the test that types "slow" relies on the bot folding the
               // symbol before the lookup.
               if (symbol == "SLOW") std::this_thread::sleep_for(3s);
               return answer;
             }}) {}

  HttpAnswer post(const json& interaction) {
    const std::string body = interaction.dump();
    // The stamp comes from the same fake clock the bot reads, so a request stays fresh however far
    // a test has advanced it.
    const std::string stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch())
            .count());
    return bot.handle(discord.sign(stamp, body), stamp, body);
  }
  static json leap(const std::string& id, const std::string& user,
                   std::vector<fake_discord::CommandOption> options) {
    return fake_discord::command_interaction(id, "tok" + id, user, "leap", options);
  }
  void wait_until_idle() {
    // Gives the pool about a second, 500 waits of 2 ms, and then fails in the assertion instead of
    // hanging.
    for (int i = 0; i < 500 && bot.in_flight() > 0; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(bot.in_flight(), 0u);
  }

  fake_discord::FakeDiscord discord{std::string(64, '3')};
  FakeClock clock;
  FakeTransport transport;
  std::atomic<int> answered{0};
  std::atomic<int> looked_up{0};
  std::latch* hold = nullptr;
  // Declared last, so it is built after and destroyed before the counters, clock and transport
  // that it and its callbacks use.
  Bot bot;
};

TEST_F(BotTest, HostileRequestsAreRefusedBeforeAnythingIsAskedOrPosted) {
  const json listing = leap("1", "9", {{"symbol", "NVDA"}});
  const std::string body = listing.dump();
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch()).count();
  const std::string stamp = std::to_string(now);
  // Signed correctly but 301 seconds old, so only its age can be the reason for the refusal.
  const std::string old = std::to_string(now - 301);
  auto signed_body = [&](const std::string& text) {
    return bot.handle(discord.sign(stamp, text), stamp, text);
  };
  EXPECT_EQ(bot.handle("", "", body).status, 401);
  EXPECT_EQ(bot.handle(std::string(128, '0'), stamp, body).status, 401);
  // The signature covers the body without the added space: one extra byte is enough to break it.
  EXPECT_EQ(bot.handle(discord.sign(stamp, body), stamp, body + " ").status, 401);
  EXPECT_EQ(bot.handle(discord.sign(old, body), old, body).status, 401);
  // Signs with a key of its own, so its signature is well formed and still does not match the
  // bot's key.
  const fake_discord::FakeDiscord stranger;
  EXPECT_EQ(bot.handle(stranger.sign(stamp, body), stamp, body).status, 401);

  EXPECT_EQ(signed_body("not json at all").status, 400);
  EXPECT_EQ(signed_body(R"({"type":3,"id":"1","token":"t"})").status, 400);
  EXPECT_EQ(signed_body(R"({"type":17,"id":"1","token":"t"})").status, 400);
  // This copy and the next each change one field of a good listing, so that field alone accounts
  // for the 400.
  auto wrong_app = listing;
  wrong_app["application_id"] = "999";
  EXPECT_EQ(signed_body(wrong_app.dump()).status, 400);
  auto bad_token = listing;
  // The token becomes part of the webhook URL's path, where slashes would lead to a different
  // route.
  bad_token["token"] = "../../../channels/1/messages";
  EXPECT_EQ(signed_body(bad_token.dump()).status, 400);

  // An unknown command is a usage answer: seen by the user only, nothing asked.
  const auto unknown = post(fake_discord::command_interaction("2", "tok2", "9", "leapx", {}));
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(json::parse(unknown.body)["data"]["flags"], 64);

  // The counters would also read zero while a wrongly queued job was still pending, so the pool
  // has to be idle before they are checked.
  wait_until_idle();
  EXPECT_EQ(answered.load(), 0);
  EXPECT_EQ(looked_up.load(), 0);
  EXPECT_TRUE(transport.sent().empty());
}

TEST_F(BotTest, PingIsAnsweredWithPong) {
  const auto answer = post(fake_discord::ping_interaction());
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(json::parse(answer.body), json::parse(R"({"type":1})"));
}

TEST_F(BotTest, UsageErrorsAreEphemeralAndMentionNobody) {
  // The third value of an option is its Discord type; 10 is a number, as the strike has to be.
  const auto answer = post(leap("1", "9", {{"symbol", "@everyone"}, {"strike", 150, 10}}));
  EXPECT_EQ(answer.status, 200);
  const auto body = json::parse(answer.body);
  // Type 4 answers at once with a message, and flag 64 shows it to the caller only.
  EXPECT_EQ(body["type"], 4);
  EXPECT_EQ(body["data"]["flags"], 64);
  // With an empty parse list Discord resolves no mention in the text, so an echoed "@everyone"
  // would notify nobody.
  EXPECT_EQ(body["data"]["allowed_mentions"], json::parse(R"({"parse":[]})"));
  EXPECT_THAT(body["data"]["content"].get<std::string>(), HasSubstr("expiration is missing"));
  wait_until_idle();
  EXPECT_EQ(answered.load(), 0);
}

TEST_F(BotTest, DefersThenDeliversAndSharesIdenticalRequests) {
  for (int i = 0; i < 4; ++i) {
    // Four users with four interaction ids type " nvda" and "NVDA" in turn. Both spellings give
    // one request key, so a single library call serves four deliveries.
    const auto answer = post(leap(std::to_string(10 + i), std::to_string(100 + i),
                                  {{"symbol", i % 2 ? " nvda" : "NVDA"}}));
    // Type 5 only acknowledges the command; the answer comes later as the PATCH checked below.
    EXPECT_EQ(json::parse(answer.body), json::parse(R"({"type":5})"));
  }
  wait_until_idle();
  EXPECT_EQ(answered.load(), 1);
  const auto sent = transport.sent();
  ASSERT_EQ(sent.size(), 4u);
  for (const auto& message : sent) {
    EXPECT_EQ(message.method, "PATCH");
    // The text after "answer to" is the request key. Each field is led by its length: "list" and
    // "NVDA" both have four characters.
    EXPECT_EQ(json::parse(message.payload_json)["content"], "answer to 4:list4:NVDA");
  }
  // After 61 seconds the earlier answer is no longer reused, so the same request reaches the
  // library again and the count goes from 1 to 2.
  clock.advance(61s);
  post(leap("20", "100", {{"symbol", "NVDA"}}));
  wait_until_idle();
  EXPECT_EQ(answered.load(), 2);
}

TEST_F(BotTest, SixthCommandOfAMinuteIsRefusedWithTheWait) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(json::parse(post(leap(std::to_string(i), "7", {{"symbol", "NVDA"}})).body)["type"],
              5);
    clock.advance(1s);
  }
  // The five commands came at 0, 1, 2, 3 and 4 seconds and this one comes at 5. The first leaves
  // the one-minute window at 60, which makes the wait 60 - 5 = 55 seconds.
  const auto refused = json::parse(post(leap("9", "7", {{"symbol", "NVDA"}})).body);
  EXPECT_EQ(refused["type"], 4);
  EXPECT_EQ(refused["data"]["flags"], 64);
  EXPECT_EQ(refused["data"]["content"],
            "You can start 5 commands a minute. Try again in 55 seconds.");
  wait_until_idle();
}

TEST_F(BotTest, AFullQueueIsToldAtOnce) {
  std::latch release(1);
  hold = &release;
  std::size_t deferred = 0;
  std::string busy;
  // One job for each worker, one for each place in the queue, and one more that has to be refused.
  const auto total = COMMAND_WORKERS + COMMAND_QUEUE_LENGTH + 1;
  for (std::size_t i = 0; i < total && busy.empty(); ++i) {
    // Distinct symbols and users: nothing is shared, nothing rate limited.
    const auto body = json::parse(post(leap(std::to_string(1000 + i), std::to_string(5000 + i),
                                            {{"symbol", "S" + std::to_string(i)}}))
                                      .body);
    if (body["type"] == 5) {
      ++deferred;
    } else {
      busy = body["data"]["content"];
    }
    if (i < COMMAND_WORKERS) {  // let the workers take their job before the queue fills
      // answered is raised before the latch wait, so it counts jobs begun. For i = 0 the loop ends
      // once it reaches 1. If a job still sat in the queue while a worker was idle, the refusal
      // would come too early and deferred would fall short.
      for (int w = 0; w < 200 && static_cast<std::size_t>(answered.load()) <= i; ++w) {
        std::this_thread::sleep_for(1ms);
      }
    }
  }
  // The jobs wait on a latch local to this test, so they must be released and finished before it
  // returns.
  release.count_down();
  EXPECT_EQ(deferred, COMMAND_WORKERS + COMMAND_QUEUE_LENGTH);
  EXPECT_THAT(busy, HasSubstr("Try again in a minute"));
  wait_until_idle();
}

TEST_F(BotTest, AutocompleteOffersTheLeapExpirationsOfTheTypedSymbol) {
  auto ask = [&](std::string symbol, std::string typed) {
    return json::parse(post(fake_discord::autocomplete_interaction(
                                "1", "tok", "9", "leap",
                                {{"symbol", symbol}, {"expiration", typed, 3, /*focused=*/true}}))
                           .body);
  };
  const auto all = ask("nvda", "");
  EXPECT_EQ(all["type"], 8);
  // The fake also returns a date 30 days away, which is not offered; those at 300 and 636 days
  // are.
  EXPECT_EQ(all["data"]["choices"],
            json::parse(R"J([{"name":"2027-01-15 (300 DTE)","value":"2027-01-15"},
                             {"name":"2027-12-17 (636 DTE)","value":"2027-12-17"}])J"));
  // Case and trailing space differ from the first call, yet the lookup is shared. The typed prefix
  // leaves one of the two dates.
  const auto typed = ask("NVDA ", "2027-12");
  EXPECT_EQ(typed["data"]["choices"].size(), 1u);
  EXPECT_EQ(looked_up.load(), 1);  // the second keystroke came from the kept answer

  // A lookup slower than the wait answers no choices, in time.
  const auto started = std::chrono::steady_clock::now();
  const auto slow = ask("slow", "");
  // The fake lookup sleeps for 3 seconds, so an answer within 2.5 shows that the bot did not wait
  // for it to end. Discord drops an interaction that gets no response within three seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
  EXPECT_TRUE(slow["data"]["choices"].empty());
}

}  // namespace
}  // namespace leap_bot
