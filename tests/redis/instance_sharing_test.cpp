// The bot's use of the shared state, with the in-memory twins standing for Redis: two callers on
// one store, or two Bots in one process, are two instances.
#include "leap_bot/instance_sharing.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "bot_fakes.hpp"
#include "fake_discord.hpp"
#include "leap_bot/bot.hpp"
#include "leap_bot/shared_interaction_registry.hpp"
#include "test_config.hpp"

namespace leap_bot {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::FakeClock;

// The tests compare answers by text, so these two must read differently: whichever comes back
// shows whose computation was delivered. CHART also carries an attachment with a byte above 0x7F,
// so a store that damaged binary data would show up.
const Answer LISTING = {{"AAPL expirations", {}}};
const Answer CHART = {{"AAPL chart", Attachment{"leap.png", "image/png", {0x89, 'P', 'N', 'G'}}}};

// A store that is down.
class DownFlight final : public SharedFlight {
 public:
  // Unavailable is a third outcome beside a lock and an empty optional. An empty optional means
  // another holder has the key and waiting makes sense; Unavailable says nothing about holders, so
  // the caller has nobody to wait for.
  OrUnavailable<std::optional<FlightLock>> try_lock(const std::string&) override {
    return Unavailable{};
  }
  OrUnavailable<bool> release(const FlightLock&) override { return Unavailable{}; }
  OrUnavailable<std::monostate> store(const std::string&, const Answer&) override {
    return Unavailable{};
  }
  OrUnavailable<FlightLook> look(const std::string&) override { return Unavailable{}; }
};

// The in-memory store with something happening elsewhere before its `nth` look.
class EventfulFlight final : public SharedFlight {
 public:
  // Keeps a reference to the inner store, which must outlive this wrapper. An event that acts on
  // the inner store directly is not counted as a look.
  EventfulFlight(MemoryFlight& inner, int nth, std::function<void()> event)
      : inner_(inner), nth_(nth), event_(std::move(event)) {}
  OrUnavailable<std::optional<FlightLock>> try_lock(const std::string& key) override {
    return inner_.try_lock(key);
  }
  OrUnavailable<bool> release(const FlightLock& lock) override { return inner_.release(lock); }
  OrUnavailable<std::monostate> store(const std::string& key, const Answer& answer) override {
    return inner_.store(key, answer);
  }
  OrUnavailable<FlightLook> look(const std::string& key) override {
    // The event runs before the look is passed on, so the nth look already sees what it changed.
    // Testing for equality makes it fire once, however many looks follow.
    if (++looks == nth_) event_();
    return inner_.look(key);
  }
  int looks = 0;

 private:
  MemoryFlight& inner_;
  int nth_;
  std::function<void()> event_;
};

// An answer with a count of how often it was computed, which is how the tests tell a computed
// result from a shared one.
struct Counted {
  Answer answer;
  int calls = 0;
  // The returned function points back to this object, so the object must stay in place and alive
  // while the function is in use.
  std::function<Answer()> compute() {
    return [this] {
      ++calls;
      return answer;
    };
  }
};

// The texts of an answer, in order.
std::vector<std::string> texts(const Answer& answer) {
  std::vector<std::string> seen;
  for (const auto& message : answer) seen.push_back(message.content);
  return seen;
}
std::vector<std::string> texts(const std::optional<Answer>& answer) {
  return answer ? texts(*answer) : std::vector<std::string>{"<none>"};
}

const auto kKeepAll = [](const Answer&) { return true; };

// The store and the caller under test run on one fake clock, so sleeping in a wait also ages the
// locks and answers. A lock lasts 20 s and a stored answer 60 s. The clock is declared first
// because the store is constructed with it.
class AnswerAcrossInstances : public ::testing::Test {
 protected:
  // Counted from the moment of the call, 60 s ahead. That is longer than the 20 s lock, so with
  // this deadline an abandoned lock expires before the waiter runs out of time.
  Clock::TimePoint deadline() const { return clock.now() + seconds(60); }
  bool locked(const std::string& key) { return std::get<FlightLook>(flight.look(key)).locked; }
  std::optional<Answer> stored(const std::string& key) {
    return std::get<FlightLook>(flight.look(key)).answer;
  }
  // Locks the key as another instance would. The key must be free: for a held one the optional is
  // empty and must not be dereferenced.
  FlightLock take(const std::string& key) {
    return *std::get<std::optional<FlightLock>>(flight.try_lock(key));
  }

  FakeClock clock;
  MemoryFlight flight{clock, FlightTimes{seconds(20), seconds(60)}};
};

TEST_F(AnswerAcrossInstances, TheFirstComputesAndStoresTheNextReadsItAndTheLockIsGone) {
  Counted first{CHART}, second{LISTING};
  EXPECT_EQ(
      texts(answer_across_instances(flight, clock, "k", first.compute(), deadline(), kKeepAll)),
      texts(CHART));
  EXPECT_FALSE(locked("k"));
  ASSERT_TRUE(stored("k").has_value());
  EXPECT_EQ(stored("k")->at(0).attachment->bytes, CHART[0].attachment->bytes);
  // The second caller would compute LISTING, so getting CHART back, with no call counted, proves
  // the answer came from the store.
  EXPECT_EQ(
      texts(answer_across_instances(flight, clock, "k", second.compute(), deadline(), kKeepAll)),
      texts(CHART));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
}

TEST_F(AnswerAcrossInstances, AWaiterGetsTheHoldersAnswerWhenItIsStored) {
  const auto held = take("k");
  // The first two looks find the lock held and no answer; the third finds the answer. Storing
  // comes before releasing: the other way round, a look in between would find neither and take the
  // holder for failed.
  EventfulFlight elsewhere(flight, 3, [&] {
    flight.store("k", CHART);
    flight.release(held);
  });
  Counted waiter{LISTING};
  const auto before = clock.now();
  EXPECT_EQ(
      texts(answer_across_instances(elsewhere, clock, "k", waiter.compute(), deadline(), kKeepAll)),
      texts(CHART));
  EXPECT_EQ(waiter.calls, 0);
  EXPECT_GE(elsewhere.looks, 3);
  // Only an upper bound, since the polling interval belongs to the function under test. It still
  // rules out a waiter that sleeps until the lock expires.
  EXPECT_LT(clock.now() - before, seconds(1));
}

TEST_F(AnswerAcrossInstances, AWaiterComputesItselfWhenTheHolderIsGoneOrTheDeadlineComes) {
  // The holder vanished: its lock expires after 20 s, then the waiter takes it and shares.
  take("vanished");
  Counted waiter{LISTING};
  const auto before = clock.now();
  EXPECT_EQ(texts(answer_across_instances(flight, clock, "vanished", waiter.compute(), deadline(),
                                          kKeepAll)),
            texts(LISTING));
  EXPECT_EQ(waiter.calls, 1);
  // The lower bound shows that the waiter respected the lock for its full life, and the stored
  // answer below that it then acted as an ordinary holder.
  EXPECT_GE(clock.now() - before, seconds(20));
  EXPECT_EQ(texts(stored("vanished")), texts(LISTING));

  // The holder failed: released without storing, the waiter computes at once.
  const auto failed = take("failed");
  // From the second look on there is neither a lock nor an answer, which tells the waiter that
  // nobody is computing any more.
  EventfulFlight elsewhere(flight, 2, [&] { flight.release(failed); });
  Counted other{CHART};
  EXPECT_EQ(texts(answer_across_instances(elsewhere, clock, "failed", other.compute(), deadline(),
                                          kKeepAll)),
            texts(CHART));
  EXPECT_EQ(other.calls, 1);

  // A slow holder past the waiter's deadline: the waiter answers its user in time itself.
  take("slow");
  Counted late{LISTING};
  // Three seconds is well inside the 20 s life of the lock, so here the deadline ends the wait and
  // not the expiry.
  const auto limit = clock.now() + seconds(3);
  EXPECT_EQ(texts(answer_across_instances(flight, clock, "slow", late.compute(), limit, kKeepAll)),
            texts(LISTING));
  EXPECT_EQ(late.calls, 1);
  // The counted computation takes no fake time, so this measures the waiting alone: its last sleep
  // must not overshoot the limit.
  EXPECT_LE(clock.now(), limit);
  EXPECT_TRUE(locked("slow"));  // still the holder's
}

TEST_F(AnswerAcrossInstances, AFailureOrAnAnswerNotToKeepLeavesNothingStoredAndNoLock) {
  const auto fails = []() -> Answer { throw std::runtime_error("market down"); };
  // The exception reaches the caller, but the lock must be released on the way out. Otherwise the
  // next caller for this key would wait up to 20 s for an answer that never comes.
  EXPECT_THROW(answer_across_instances(flight, clock, "thrown", fails, deadline(), kKeepAll),
               std::runtime_error);
  EXPECT_FALSE(locked("thrown"));
  EXPECT_FALSE(stored("thrown").has_value());

  Counted outage{LISTING};
  // Refusing to keep an answer affects only the sharing: its own caller still receives it, while
  // the next one has to compute afresh.
  const auto keep_none = [](const Answer&) { return false; };
  EXPECT_EQ(texts(answer_across_instances(flight, clock, "outage", outage.compute(), deadline(),
                                          keep_none)),
            texts(LISTING));
  EXPECT_FALSE(locked("outage"));
  EXPECT_FALSE(stored("outage").has_value());
}

TEST_F(AnswerAcrossInstances, AStoreThatIsDownCostsOneComputationAndNoWait) {
  DownFlight down;
  Counted alone{CHART};
  const auto before = clock.now();
  EXPECT_EQ(texts(answer_across_instances(down, clock, "k", alone.compute(), deadline(), kKeepAll)),
            texts(CHART));
  EXPECT_EQ(alone.calls, 1);
  // Exact equality: not even one polling step may be slept when the store gives no reply.
  EXPECT_EQ(clock.now(), before);
}

// Interactions that the store cannot take: every claim and response unavailable.
class DownInteractions final : public SharedInteractions {
 public:
  OrUnavailable<InteractionClaim> claim(const std::string&) override { return Unavailable{}; }
  OrUnavailable<std::monostate> keep_response(const std::string&, const std::string&) override {
    return Unavailable{};
  }
};

TEST(SharedInteractionRegistry, ASecondInstanceGetsTheFirstResponseAndRemembersIt) {
  FakeClock clock;
  auto store = std::make_shared<MemoryInteractions>(clock);
  SharedInteractionRegistry one(store, clock), two(store, clock);
  // An empty result means the id is new and the caller has to handle it; a value is the response
  // already given, to be repeated as it is.
  EXPECT_FALSE(one.claim("42").has_value());
  one.remember("42", R"({"type":5})");
  // The second registry has not seen this id before, so the response can only have come through
  // the store.
  EXPECT_EQ(two.claim("42"), R"({"type":5})");
  EXPECT_EQ(one.claim("42"), R"({"type":5})");
  EXPECT_EQ(two.claim("42"), R"({"type":5})");
  EXPECT_FALSE(two.claim("43").has_value());
}

TEST(SharedInteractionRegistry, WithTheStoreDownEachInstanceStillAnswersAnIdOnce) {
  FakeClock clock;
  auto down = std::make_shared<DownInteractions>();
  SharedInteractionRegistry alone(down, clock);
  EXPECT_FALSE(alone.claim("42").has_value());
  // The store refuses to keep the response, so the next claim can succeed only from the registry's
  // own memory.
  alone.remember("42", R"({"type":5})");
  EXPECT_EQ(alone.claim("42"), R"({"type":5})");
}

// A limit that the store cannot answer.
class DownLimit final : public SharedLimit {
 public:
  OrUnavailable<std::optional<std::chrono::seconds>> admit(const std::string&) override {
    return Unavailable{};
  }
};

// Bots (instances) in one process, sharing what `sharing` gives them; their answers counted.
class SharingBots : public ::testing::Test {
 protected:
  using FakeTransport = testing::FakeTransport;
  // The transport is declared before the bot that is constructed with it, so it is built first and
  // destroyed last. The counter belongs to the fixture, which makes it a total over all instances
  // of a test.
  struct Instance {
    Instance(SharingBots& test, std::optional<InstanceSharing> sharing)
        : bot(testing::config_for(test.discord), test.clock, transport,
              {[&test](const CommandRequest& request) {
                 ++test.answered;
                 return Answer{{"answer to " + request_key(request), {}}};
               },
               {}},
              std::move(sharing)) {}
    FakeTransport transport;
    Bot bot;
  };

  // The signature covers the stamp and the exact body, so the interaction is dumped once and the
  // same string is signed and handed over. The stamp comes from the fake clock that the bot also
  // runs on.
  nlohmann::json post(Instance& instance, const nlohmann::json& interaction) {
    const std::string body = interaction.dump();
    const std::string stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch())
            .count());
    return nlohmann::json::parse(instance.bot.handle(discord.sign(stamp, body), stamp, body).body);
  }
  // The token follows from the id, so calling this twice with equal arguments gives the same
  // interaction again, and a new id a new one.
  static nlohmann::json leap(const std::string& id, const std::string& user,
                             const std::string& symbol) {
    return fake_discord::command_interaction(id, "tok" + id, user, "leap", {{"symbol", symbol}});
  }
  // Waits in real time, at most 500 steps of 2 ms or about a second, because the fake clock does
  // not move the work along. A failed assertion here leaves only this helper; the test itself goes
  // on.
  static void wait_until_idle(Instance& instance) {
    for (int i = 0; i < 500 && instance.bot.in_flight() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(instance.bot.in_flight(), 0u);
  }

  // The instances refer to these members. They are locals of the test bodies, so they are gone
  // before the fixture is destroyed.
  fake_discord::FakeDiscord discord{std::string(64, '3')};
  FakeClock clock;
  std::atomic<int> answered{0};
  std::atomic<bool> reachable{true};
};

const nlohmann::json kDeferred = nlohmann::json::parse(R"({"type":5})");

TEST_F(SharingBots, TwoOnOneStoreShareTheLimitTheAnswersAndEachInteraction) {
  const InstanceSharing shared{
      std::make_shared<MemoryLimit>(clock), std::make_shared<MemoryFlight>(clock),
      std::make_shared<MemoryInteractions>(clock), [this] { return reachable.load(); }};
  Instance one(*this, shared), two(*this, shared);
  EXPECT_EQ(one.bot.health(), "ok\nstate: redis");

  // One user, three commands on each: the sixth is refused, wherever it lands.
  for (int i = 0; i < 6; ++i) {
    // Even rounds go to the first instance and odd ones to the second. The sixth, i = 5, is only
    // the third command the second instance sees, so its refusal must come from the shared count.
    // The clock stands still, hence the full 60 seconds.
    auto& instance = i % 2 ? two : one;
    const auto answer = post(instance, leap(std::to_string(10 + i), "7", "NVDA"));
    if (i < 5) {
      EXPECT_EQ(answer, kDeferred) << i;
    } else {
      EXPECT_EQ(answer["data"]["content"],
                "You can start 5 commands a minute. Try again in 60 seconds.");
    }
    wait_until_idle(instance);
  }
  EXPECT_EQ(answered.load(), 1);  // computed once, by whichever came first

  // The same interaction delivered to both: the second gets the first response, posts nothing.
  const auto twice = leap("30", "8", "AAPL");
  EXPECT_EQ(post(one, twice), kDeferred);
  wait_until_idle(one);
  // The second instance already posted answers in the loop above, so only the difference from here
  // counts.
  const auto posted_by_two = two.transport.sent().size();
  EXPECT_EQ(post(two, twice), kDeferred);
  wait_until_idle(two);
  EXPECT_EQ(two.transport.sent().size(), posted_by_two);
  EXPECT_EQ(answered.load(), 2);

  reachable = false;
  // The health text may lag behind the change, so it is polled for up to 30 steps of 100 ms, three
  // real seconds, and the loop ends as soon as the text differs.
  for (int i = 0; i < 30 && one.bot.health() == "ok\nstate: redis"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(one.bot.health(), "ok\nstate: memory (redis unavailable)");
}

TEST_F(SharingBots, AStoreThatIsDownLeavesEachItsOwnLimitAndMemory) {
  // Set before the bot is built, so the very first health text must already report memory, without
  // the polling used above.
  reachable = false;
  Instance alone(
      *this,
      InstanceSharing{std::make_shared<DownLimit>(), std::make_shared<DownFlight>(),
                      std::make_shared<DownInteractions>(), [this] { return reachable.load(); }});
  EXPECT_EQ(alone.bot.health(), "ok\nstate: memory (redis unavailable)");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(post(alone, leap(std::to_string(i), "7", "NVDA")), kDeferred);
  EXPECT_EQ(post(alone, leap("5", "7", "NVDA"))["data"]["content"],
            "You can start 5 commands a minute. Try again in 60 seconds.");
  wait_until_idle(alone);
  const auto sent = alone.transport.sent().size();
  // User 7 is over the limit by now, so a deferred reply instead of the refusal shows that a
  // repeated id is recognised before the limit is applied.
  EXPECT_EQ(post(alone, leap("0", "7", "NVDA")), kDeferred);  // a repeat: the first response
  wait_until_idle(alone);
  EXPECT_EQ(alone.transport.sent().size(), sent);
  // Five commands were accepted but one was computed, although the store shares nothing: the bot
  // reuses answers to equal requests by itself.
  EXPECT_EQ(answered.load(), 1);
}

TEST_F(SharingBots, WithoutSharingTheHealthIsOkAlone) {
  Instance alone(*this, std::nullopt);
  EXPECT_EQ(alone.bot.health(), "ok");
}

}  // namespace
}  // namespace leap_bot
