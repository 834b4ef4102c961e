// What the bot promises under load: each interaction answered once, commands admitted only when
// they can be answered in time, every accepted user told something, a stop that does not wait
// for the queue, and deliveries of different interactions at the same time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "bot_fakes.hpp"
#include "fake_discord.hpp"
#include "leap_bot/bot.hpp"
#include "test_config.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeClock;
using testing::FakeTransport;
using ::testing::HasSubstr;

constexpr const char* kLate =
    "\u231B The bot could not finish this answer in time. Try again later.";
constexpr const char* kRestarting = "The bot is restarting. Try again in a minute.";

using testing::config_for;

// The token of a webhook URL: .../webhooks/{application}/{token}[/messages/@original].
std::string token_of(const std::string& url) {
  const std::string marker = std::string("/webhooks/") + fake_discord::APPLICATION_ID + "/";
  const auto start = url.find(marker) + marker.size();
  return url.substr(start, url.find('/', start) - start);
}

std::map<std::string, std::vector<std::string>> contents_by_token(
    const std::vector<FakeTransport::Sent>& sent) {
  std::map<std::string, std::vector<std::string>> by_token;
  for (const auto& call : sent) {
    by_token[token_of(call.url)].push_back(json::parse(call.payload_json)["content"]);
  }
  return by_token;
}

// Commands answered by `service`; the clock moves only when told to.
class InTime : public ::testing::Test {
 protected:
  using Service = std::function<Answer(const CommandRequest&)>;

  void start(Service service, WebhookTransport* webhook = nullptr) {
    bot = std::make_unique<Bot>(config_for(discord), clock, webhook ? *webhook : transport,
                                BotServices{[this, service](const CommandRequest& request) {
                                              ++answered;
                                              return service(request);
                                            },
                                            {}});
  }
  json post_body(const std::string& body) {
    const std::string stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch())
            .count());
    return json::parse(bot->handle(discord.sign(stamp, body), stamp, body).body);
  }
  // /leap SYMBOL by a user of its own, token "tok" + id.
  json ask(int id, const std::string& symbol) {
    return post_body(
        fake_discord::command_interaction(std::to_string(id), "tok" + std::to_string(id),
                                          std::to_string(5000 + id), "leap", {{"symbol", symbol}})
            .dump());
  }
  void wait_until_idle() {
    for (int i = 0; i < 5000 && bot->in_flight() > 0; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(bot->in_flight(), 0u);
  }
  // Notices go out on the delivery threads.
  void wait_for_sent(std::size_t count) {
    for (int i = 0; i < 5000 && transport.sent().size() < count; ++i) {
      std::this_thread::sleep_for(2ms);
    }
  }
  // Lets the held answers go on (once, also when a test ends early).
  void let_go() {
    if (!released.exchange(true)) release.count_down();
  }
  ~InTime() override {
    let_go();
    bot.reset();
  }

  fake_discord::FakeDiscord discord{std::string(64, '5')};
  FakeClock clock;
  FakeTransport transport;
  std::atomic<int> answered{0};
  std::latch release{1};
  std::atomic<bool> released{false};
  std::unique_ptr<Bot> bot;
};

Answer echo(const CommandRequest& request) {
  return {{"answer to " + request_key(request), {}}};
}

TEST_F(InTime, AReplayedInteractionGetsItsFirstResponseAndNothingMore) {
  start(echo);
  const std::string command =
      fake_discord::command_interaction("11", "tok11", "7", "leap", {{"symbol", "NVDA"}}).dump();
  const std::string usage =
      fake_discord::command_interaction("12", "tok12", "7", "leap", {{"strike", 150, 10}}).dump();
  const auto first = post_body(command);
  EXPECT_EQ(first, json::parse(R"({"type":5})"));
  const auto usage_first = post_body(usage);
  EXPECT_EQ(usage_first["type"], 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(post_body(command), first);
    EXPECT_EQ(post_body(usage), usage_first);
  }
  // Five commands of user 7 a minute: the replays used none of them.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ask(20 + i, "AMD")["type"], 5);
  }
  wait_until_idle();
  EXPECT_EQ(answered.load(), 2);
  EXPECT_EQ(contents_by_token(transport.sent())["tok11"],
            std::vector<std::string>{"answer to 4:list4:NVDA"});

  // Fifteen minutes on, its token is dead and the id is a new interaction.
  clock.advance(15min);
  EXPECT_EQ(post_body(command)["type"], 5);
  wait_until_idle();
  EXPECT_EQ(contents_by_token(transport.sent())["tok11"].size(), 2u);
}

TEST_F(InTime, ACommandThatCannotBeAnsweredInTimeIsToldTheWaitAtOnce) {
  std::atomic<bool> hold{false};
  start([&](const CommandRequest& request) {
    if (request_key(request) == "4:list5:TRAIN") clock.advance(200s);
    if (hold) release.wait();
    return echo(request);
  });
  ask(1, "TRAIN");  // the recent time per answer: 200 s
  wait_until_idle();

  hold = true;
  std::vector<json> refused;
  for (int i = 0; i < 30; ++i) {
    const auto body = ask(100 + i, "S" + std::to_string(i));
    if (body["type"] != 5) refused.push_back(body);
  }
  // 8 workers at 200 s: 24 ahead are done at 600 s, the 25th would be at 800 s, past 13 minutes.
  ASSERT_EQ(refused.size(), 6u);
  for (const auto& body : refused) {
    EXPECT_EQ(body["data"]["flags"], 64);
    EXPECT_EQ(body["data"]["content"],
              "The bot has more questions than it can answer in time right now. Try again in 20 "
              "seconds.");
  }
  testing::DefaultLogCapture log;
  clock.advance(1min);
  bot->check_in_time();
  EXPECT_THAT(log.all(), HasSubstr("6 commands refused in the last minute: 6 busy"));
  let_go();
  wait_until_idle();
  EXPECT_EQ(transport.sent().size(), 25u);  // the first and the 24 admitted
}

TEST_F(InTime, AnAnswerNotReadyInThirteenMinutesIsToldAndNeverSent) {
  start([&](const CommandRequest& request) {
    release.wait();
    return echo(request);
  });
  for (int i = 0; i < 10; ++i) ask(i, "S" + std::to_string(i));  // 8 answering, 2 queued
  clock.advance(12min + 59s);
  bot->check_in_time();
  EXPECT_TRUE(transport.sent().empty());
  clock.advance(1s);
  bot->check_in_time();
  bot->check_in_time();
  wait_for_sent(10);
  const auto told = transport.sent();
  ASSERT_EQ(told.size(), 10u);
  for (const auto& [token, contents] : contents_by_token(told)) {
    EXPECT_EQ(contents, std::vector<std::string>{kLate}) << token;
  }
  let_go();
  wait_until_idle();
  bot.reset();  // every worker done
  EXPECT_EQ(transport.sent().size(), 10u);
}

TEST_F(InTime, ASlowMarketWithAFullQueueLeavesNobodyWithoutAMessage) {
  // Each answer takes `market` of the clock, which this thread moves on 10 s at a time and
  // checks, as the bot's own watch does every second.
  std::atomic<int> market{100};
  std::atomic<bool> over{false};  // the answers told late may still be computing at the end
  // While it is the only one in flight an answer moves the clock on by its own time, so that the
  // bot learns exactly 100 s however late this machine wakes the threads up.
  std::atomic<bool> alone{true};
  start([&](const CommandRequest& request) {
    if (alone) {
      clock.advance(std::chrono::seconds(market.load()));
      return echo(request);
    }
    const auto until = clock.now() + std::chrono::seconds(market.load());
    while (clock.now() < until && !over) std::this_thread::sleep_for(100us);
    return echo(request);
  });
  auto run_clock = [&] {
    for (int i = 0; i < 100000 && bot->in_flight() > 0; ++i) {
      clock.advance(10s);
      bot->check_in_time();
      // What is on its way goes out before the clock moves on: a busy machine must not let the
      // clock pass a message's last minute while its thread waits to run.
      for (int k = 0; k < 20000 && bot->sending() > 0; ++k) std::this_thread::sleep_for(100us);
      std::this_thread::sleep_for(200us);
    }
    wait_until_idle();
  };
  for (int i = 0; i < 4; ++i) {  // the recent time per answer: 100 s
    ask(i, "T" + std::to_string(i));
    wait_until_idle();
  }
  alone = false;
  market = 150;  // slower than the bot has seen
  std::set<std::string> deferred;
  int busy = 0;
  for (int i = 0; i < 300; ++i) {
    const auto body = ask(100 + i, "S" + std::to_string(i));
    if (body["type"] == 5) {
      deferred.insert("tok" + std::to_string(100 + i));
    } else {
      EXPECT_THAT(body["data"]["content"].get<std::string>(), HasSubstr("answer in time"));
      ++busy;
    }
  }
  EXPECT_EQ(deferred.size(), 56u);  // 7 rounds of 8 at 100 s fit in 13 minutes
  EXPECT_EQ(busy, 244);
  run_clock();
  over = true;
  bot.reset();

  auto by_token = contents_by_token(transport.sent());
  std::size_t late = 0;
  for (const auto& token : deferred) {
    const auto& contents = by_token[token];
    ASSERT_EQ(contents.size(), 1u) << token;  // an answer or the explanation, never both
    if (contents[0] == kLate) {
      ++late;
    } else {
      EXPECT_THAT(contents[0], HasSubstr("answer to")) << token;
    }
    by_token.erase(token);
  }
  // At 150 s the sixth and seventh rounds are not done by 13 minutes.
  EXPECT_GE(late, 8u);
  for (int i = 0; i < 4; ++i) by_token.erase("tok" + std::to_string(i));
  EXPECT_TRUE(by_token.empty());  // nothing for the refused
}

TEST_F(InTime, StopTellsTheQueuedAndTheUnfinishedAndDoesNotWaitForTheQueue) {
  start([&](const CommandRequest& request) {
    if (request_key(request) != "4:list4:FAST") release.wait();
    return echo(request);
  });
  ask(1, "FAST");
  wait_until_idle();
  for (int i = 0; i < 20; ++i) ask(10 + i, "S" + std::to_string(i));  // 8 answering, 12 queued
  EXPECT_FALSE(bot->stop(300ms));  // the answering ones still hold their workers
  // Told within the stop, before anything is let go.
  EXPECT_EQ(transport.sent().size(), 21u);
  EXPECT_EQ(bot->stop(), false);  // said once, the same later

  const auto refused = ask(50, "NVDA");
  EXPECT_EQ(refused["data"]["content"], kRestarting);
  let_go();
  bot.reset();
  EXPECT_LE(answered.load(), 9);  // the queue was not run
  auto by_token = contents_by_token(transport.sent());
  EXPECT_EQ(by_token["tok1"], std::vector<std::string>{"answer to 4:list4:FAST"});
  by_token.erase("tok1");
  ASSERT_EQ(by_token.size(), 20u);
  for (const auto& [token, contents] : by_token) {
    EXPECT_EQ(contents, std::vector<std::string>{kRestarting}) << token;
  }
}

TEST_F(InTime, StopFinishesWhatCanFinishWithinItsLimit) {
  start([&](const CommandRequest& request) {
    release.wait();
    return echo(request);
  });
  for (int i = 0; i < 3; ++i) ask(i, "S" + std::to_string(i));
  std::thread later([&] {
    std::this_thread::sleep_for(100ms);
    let_go();
  });
  EXPECT_TRUE(bot->stop(30s));
  later.join();
  const auto by_token = contents_by_token(transport.sent());
  ASSERT_EQ(by_token.size(), 3u);
  for (const auto& [token, contents] : by_token) {
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_THAT(contents[0], HasSubstr("answer to")) << token;
  }
}

// Holds every webhook call until `wanted` are in flight at once (or a generous while passes).
class GatheringTransport final : public WebhookTransport {
 public:
  explicit GatheringTransport(std::size_t wanted) : wanted_(wanted) {}
  WebhookReply send(const WebhookRequest& request) override {
    std::unique_lock lock(mutex_);
    sent_.push_back(
        {request.method, token_of(request.url), json::parse(request.payload_json)["content"]});
    most_ = std::max(most_, ++in_flight_);
    if (in_flight_ >= wanted_) gathered_.notify_all();
    gathered_.wait_for(lock, 20s, [&] { return most_ >= wanted_; });
    --in_flight_;
    return {200, "{}", std::nullopt};
  }
  std::size_t most() const {
    std::lock_guard lock(mutex_);
    return most_;
  }
  struct Call {
    std::string method;
    std::string token;
    std::string content;
  };
  std::vector<Call> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  const std::size_t wanted_;
  mutable std::mutex mutex_;
  std::condition_variable gathered_;
  std::size_t in_flight_ = 0;
  std::size_t most_ = 0;
  std::vector<Call> sent_;
};

TEST_F(InTime, DifferentInteractionsAreSentAtOnceEachInItsOrder) {
  constexpr std::size_t kInteractions = 2 * COMMAND_WORKERS;
  GatheringTransport webhook(kInteractions);
  start(
      [](const CommandRequest& request) {
        const auto key = request_key(request);
        return Answer{{key + " 1", {}}, {key + " 2", {}}, {key + " 3", {}}};
      },
      &webhook);
  for (std::size_t i = 0; i < kInteractions; ++i) ask(static_cast<int>(i), "S" + std::to_string(i));
  wait_until_idle();
  EXPECT_EQ(webhook.most(), kInteractions);  // more than the command workers at once
  std::map<std::string, std::vector<GatheringTransport::Call>> by_token;
  for (const auto& call : webhook.sent()) by_token[call.token].push_back(call);
  ASSERT_EQ(by_token.size(), kInteractions);
  for (const auto& [token, calls] : by_token) {
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "PATCH");
    EXPECT_EQ(calls[1].method, "POST");
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_THAT(calls[i].content, ::testing::EndsWith(" " + std::to_string(i + 1))) << token;
    }
  }
}

}  // namespace
}  // namespace leap_bot
