// Against the redis-server of the CTest fixture "redis": two clients stand for two instances.
#include "leap_bot/redis_shared_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "redis_test_support.hpp"

namespace leap_bot {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::fixture_redis_port;
using testing::raw_command;
using testing::unique_prefix;

// The bytes include a 0 and a 0xff on purpose: a round trip that treated them as a C string would
// stop after four of the six.
const Answer CHART = {{"**AAPL** LEAP 2027-01-15",
                       Attachment{"leap.png", "image/png", {0x89, 'P', 'N', 'G', 0, 0xff}}},
                      {"Re-run with: /leap AAPL", std::nullopt}};

// One bot instance's view: its own connections, the same Redis and keys.
struct Instance {
  Instance(const std::string& prefix, FlightTimes times = {}, int database = 0)
      : client(RedisEndpoint{"127.0.0.1", fixture_redis_port(), "", database}, clock,
               RedisTimeouts{milliseconds(2000), milliseconds(2000)}),
        state(client, times, prefix) {}
  // Members are constructed in this order, whatever the initialiser list says, and destroyed in
  // reverse. The client is built from the clock and the state from the client, so moving one of
  // them up would hand over an object not yet constructed.
  SystemClock clock;
  RedisClient client;
  RedisSharedState state;
};

// Real time, counting the waits.
struct CountingClock final : Clock {
  TimePoint now() const override { return real.now(); }
  std::chrono::system_clock::time_point wall_now() const override { return real.wall_now(); }
  // Counted before the real sleep, so a wait that is cut short counts too.
  bool sleep_for(Duration duration) override {
    ++sleeps;
    return real.sleep_for(duration);
  }
  SystemClock real;
  std::atomic<int> sleeps{0};
};

class RedisSharedStateTest : public ::testing::Test {
 protected:
  // A write to a socket that the other end has closed raises SIGPIPE, which by default ends the
  // whole test program; ignored, the write fails with an error instead.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
  // GoogleTest builds a new fixture object for each test, so this differs per test while all
  // instances inside one test share it.
  const std::string prefix = unique_prefix();
  // PTTL answers in milliseconds, with -1 for a key without expiry and -2 for a missing key, so a
  // check for more than 0 proves both that the key exists and that it will expire.
  long long pttl(const std::string& key) {
    return raw_command(fixture_redis_port(), {"PTTL", prefix + key}).integer;
  }
};

// Unwraps an answer of admit: empty means admitted, a value is the wait of a refused user. If
// Redis was unavailable, std::get throws and the test fails there.
std::optional<std::chrono::seconds> admitted(OrUnavailable<std::optional<seconds>> result) {
  EXPECT_FALSE(is_unavailable(result));
  return std::get<std::optional<seconds>>(result);
}

TEST_F(RedisSharedStateTest, OneUsersLimitIsOneWindowForBothInstances) {
  Instance a(prefix), b(prefix);
  for (int i = 0; i < COMMANDS_PER_WINDOW; ++i) {
    // Even turns go to a, odd ones to b. With a counter per instance each would have seen about
    // half the limit, and the calls after this loop would still be admitted.
    EXPECT_FALSE(admitted((i % 2 ? b : a).state.admit("42")).has_value()) << i;
  }
  for (auto* instance : {&a, &b, &a}) {
    const auto wait = admitted(instance->state.admit("42"));
    ASSERT_TRUE(wait.has_value());
    // The window opened with the first admit above, so the wait is a little under 60 seconds; the
    // lower bound leaves five seconds for a slow run.
    EXPECT_GE(*wait, seconds(55));
    EXPECT_LE(*wait, seconds(60));
  }
  // Another user has a window of its own; the window's key always expires.
  EXPECT_FALSE(admitted(b.state.admit("43")).has_value());
  const auto left = pttl("limit:42");
  EXPECT_GT(left, 55'000);
  EXPECT_LE(left, 60'000);
  EXPECT_GT(pttl("limit:43"), 0);
}

TEST_F(RedisSharedStateTest, ManyThreadsOnTwoInstancesAdmitExactlyTheLimit) {
  Instance a(prefix), b(prefix);
  std::atomic<int> admits{0}, refusals{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      auto& instance = t % 2 ? b : a;
      for (int i = 0; i < 5; ++i) {
        const auto result = instance.state.admit("7");
        // An unavailable call counts on neither side. The 8 threads make 5 calls each, so the two
        // totals below add up to 40 only if every call was answered.
        if (is_unavailable(result)) continue;
        ++(std::get<std::optional<seconds>>(result) ? refusals : admits);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(admits.load(), COMMANDS_PER_WINDOW);
  EXPECT_EQ(refusals.load(), 40 - COMMANDS_PER_WINDOW);
}

TEST_F(RedisSharedStateTest, ADatabaseIsAWorldOfItsOwn) {
  // The prefix is the same for both, so the database number is all that separates their keys.
  Instance zero(prefix, {}, 0), one(prefix, {}, 1);
  for (int i = 0; i < COMMANDS_PER_WINDOW; ++i) zero.state.admit("42");
  EXPECT_TRUE(admitted(zero.state.admit("42")).has_value());
  EXPECT_FALSE(admitted(one.state.admit("42")).has_value());
}

TEST_F(RedisSharedStateTest, TheLockIsTakenByOneAndReleasedOnlyByItsOwner) {
  Instance a(prefix), b(prefix);
  const auto taken = std::get<std::optional<FlightLock>>(a.state.try_lock("AAPL"));
  ASSERT_TRUE(taken.has_value());
  EXPECT_FALSE(std::get<std::optional<FlightLock>>(b.state.try_lock("AAPL")).has_value());
  // The lock is not re-entrant: the instance that holds it is refused like any other.
  EXPECT_FALSE(std::get<std::optional<FlightLock>>(a.state.try_lock("AAPL")).has_value());
  EXPECT_TRUE(std::get<std::optional<FlightLock>>(b.state.try_lock("MSFT")).has_value());

  // Another owner's value, or a guess: the lock stays.
  EXPECT_FALSE(std::get<bool>(b.state.release(FlightLock{"AAPL", "guessed"})));
  // The key's value is the owner string itself, which is what a release has to match; reading it
  // from outside shows that the failed release left it alone.
  EXPECT_EQ(raw_command(fixture_redis_port(), {"GET", prefix + "lock:AAPL"}).text, taken->owner);
  EXPECT_TRUE(std::get<FlightLook>(b.state.look("AAPL")).locked);

  EXPECT_TRUE(std::get<bool>(a.state.release(*taken)));
  EXPECT_FALSE(std::get<FlightLook>(b.state.look("AAPL")).locked);
  const auto next = std::get<std::optional<FlightLock>>(b.state.try_lock("AAPL"));
  ASSERT_TRUE(next.has_value());
  // Each taking makes a new owner string of 32 characters, so the one from an earlier taking no
  // longer matches after the lock has changed hands.
  EXPECT_NE(next->owner, taken->owner);
  EXPECT_EQ(next->owner.size(), 32u);
  // The first owner, late, cannot release the new holder's lock.
  EXPECT_FALSE(std::get<bool>(a.state.release(*taken)));
  EXPECT_TRUE(std::get<FlightLook>(a.state.look("AAPL")).locked);
  const auto left = pttl("lock:AAPL");
  EXPECT_GT(left, 0);
  EXPECT_LE(left, FlightTimes{}.lock.count());
}

TEST_F(RedisSharedStateTest, ALockWhoseHolderVanishedExpires) {
  const FlightTimes short_lock{milliseconds(300), seconds(60)};
  {
    // The scope destroys the instance while its lock is still held. The refused try_lock just
    // after it shows that destruction does not release the lock, so expiry is what frees it.
    Instance gone(prefix, short_lock);
    ASSERT_TRUE(std::get<std::optional<FlightLock>>(gone.state.try_lock("AAPL")).has_value());
  }  // ended without releasing it
  Instance b(prefix, short_lock);
  EXPECT_FALSE(std::get<std::optional<FlightLock>>(b.state.try_lock("AAPL")).has_value());
  // Redis ends it by its expiry; the waiter sees the holder gone and computes itself, long
  // before its longest wait (1,000 looks) is over.
  CountingClock clock;
  const auto waited = wait_for_answer(b.state, "AAPL", clock, seconds(20), milliseconds(20));
  ASSERT_FALSE(is_unavailable(waited));
  EXPECT_FALSE(std::get<std::optional<Answer>>(waited).has_value());
  // A 300 ms lock looked at every 20 ms is gone after about 15 sleeps; 500 leaves room for a slow
  // machine and is still half of the longest wait.
  EXPECT_LT(clock.sleeps.load(), 500);
  EXPECT_TRUE(std::get<std::optional<FlightLock>>(b.state.try_lock("AAPL")).has_value());
}

TEST_F(RedisSharedStateTest, TheAnswerStoredByOneIsReadByTheOther) {
  Instance a(prefix), b(prefix);
  EXPECT_FALSE(std::get<FlightLook>(b.state.look("AAPL")).answer.has_value());
  const auto taken = std::get<std::optional<FlightLock>>(a.state.try_lock("AAPL"));
  ASSERT_TRUE(taken.has_value());

  // B waits while A computes, stores and releases.
  std::thread holder([&] {
    // Gives B time to start waiting, about ten looks at 10 ms each, so that it meets a held lock
    // without an answer first.
    std::this_thread::sleep_for(milliseconds(100));
    // Store comes before release. The other way round, B could look between the two, find neither
    // lock nor answer, and return empty-handed.
    EXPECT_FALSE(is_unavailable(a.state.store("AAPL", CHART)));
    a.state.release(*taken);
  });
  const auto waited = wait_for_answer(b.state, "AAPL", b.clock, seconds(20), milliseconds(10));
  // Joined before the first ASSERT, because a failed ASSERT returns from the test and destroying a
  // thread that is still joinable ends the program.
  holder.join();
  ASSERT_FALSE(is_unavailable(waited));
  const auto& answer = std::get<std::optional<Answer>>(waited);
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 2u);
  EXPECT_EQ(answer->at(0).content, "**AAPL** LEAP 2027-01-15");
  ASSERT_TRUE(answer->at(0).attachment.has_value());
  EXPECT_EQ(answer->at(0).attachment->filename, "leap.png");
  EXPECT_EQ(answer->at(0).attachment->bytes,
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 0xff}));
  EXPECT_EQ(answer->at(1).content, "Re-run with: /leap AAPL");
  EXPECT_FALSE(answer->at(1).attachment.has_value());

  const auto left = pttl("answer:AAPL");
  EXPECT_GT(left, 55'000);
  EXPECT_LE(left, 60'000);
}

TEST_F(RedisSharedStateTest, BytesOfAnotherVersionCountAsNoAnswer) {
  Instance a(prefix);
  // The escape ends at 07, since g is no hex digit: the value is byte 7 followed by "garbage". It
  // gets an expiry so that the key does not stay behind in the shared Redis.
  raw_command(fixture_redis_port(), {"SET", prefix + "answer:AAPL", "\x07garbage", "PX", "60000"});
  const auto look = std::get<FlightLook>(a.state.look("AAPL"));
  EXPECT_FALSE(look.answer.has_value());
  EXPECT_FALSE(look.locked);
}

TEST_F(RedisSharedStateTest, AnInteractionIsClaimedOnceAcrossInstances) {
  Instance a(prefix), b(prefix);
  const auto first = std::get<InteractionClaim>(a.state.claim("1300000000000000001"));
  EXPECT_TRUE(first.first);
  const auto early = std::get<InteractionClaim>(b.state.claim("1300000000000000001"));
  EXPECT_FALSE(early.first);
  // A duplicate that arrives before the response is kept still loses the claim, but has nothing to
  // repeat yet.
  EXPECT_EQ(early.response, "");
  EXPECT_FALSE(is_unavailable(a.state.keep_response("1300000000000000001", R"({"type":5})")));
  for (auto* instance : {&a, &b}) {
    const auto later = std::get<InteractionClaim>(instance->state.claim("1300000000000000001"));
    EXPECT_FALSE(later.first);
    EXPECT_EQ(later.response, R"({"type":5})");
  }
  const auto ttl =
      raw_command(fixture_redis_port(), {"TTL", prefix + "interaction:1300000000000000001"});
  // TTL is in seconds. Keeping the response must leave the claim's expiry in place: a plain SET
  // would drop it, and TTL would answer -1.
  EXPECT_GT(ttl.integer, 890);
  EXPECT_LE(ttl.integer, 900);

  // Delivered to both at once, many times: one claim wins.
  std::atomic<int> firsts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const auto claim = (t % 2 ? b : a).state.claim("1300000000000000002");
        // Of 80 claims on one id exactly one may report first; an unavailable answer is not
        // counted as a win.
        if (!is_unavailable(claim) && std::get<InteractionClaim>(claim).first) ++firsts;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(firsts.load(), 1);
}

TEST_F(RedisSharedStateTest, KeepingAResponseNeverRevivesAnExpiredClaim) {
  Instance a(prefix);
  // The call is answered although no claim exists, yet it must create no key, or a later first
  // delivery of this id would look like a duplicate.
  EXPECT_FALSE(is_unavailable(a.state.keep_response("1300000000000000009", "{}")));
  EXPECT_EQ(
      raw_command(fixture_redis_port(), {"EXISTS", prefix + "interaction:1300000000000000009"})
          .integer,
      0);
}

}  // namespace
}  // namespace leap_bot
