/*
 * Pins down the rules of the in-memory lock, answer and interaction stores, and of the polling
 * wait built on them. A caller tries the lock for a key, stores its answer and releases; others
 * look until they see an answer, a free lock or the end of their patience. Time comes from a fake
 * clock that the tests advance by hand or that a wait advances by sleeping, so expiry is checked
 * to the exact step.
 */
#include <gtest/gtest.h>

#include "bot_fakes.hpp"
#include "leap_bot/shared_state.hpp"

namespace leap_bot {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::FakeClock;

const Answer CHART = {{"AAPL chart", Attachment{"leap.png", "image/png", {0x89, 'P', 'N', 'G'}}}};

TEST(MemoryFlight, LocksOnceReleasesOnlyForItsOwnerAndForgetsAVanishedHolder) {
  FakeClock clock;
  MemoryFlight flight(clock, FlightTimes{milliseconds(500), seconds(60)});
  const auto first = std::get<std::optional<FlightLock>>(flight.try_lock("AAPL"));
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(std::get<std::optional<FlightLock>>(flight.try_lock("AAPL")).has_value());
  EXPECT_TRUE(std::get<std::optional<FlightLock>>(flight.try_lock("MSFT")).has_value());

  // The key alone is not enough to release: the owner must match too, and a refused release leaves
  // the lock in force, as the next attempt shows.
  EXPECT_FALSE(std::get<bool>(flight.release(FlightLock{"AAPL", "someone else"})));
  EXPECT_FALSE(std::get<std::optional<FlightLock>>(flight.try_lock("AAPL")).has_value());
  EXPECT_TRUE(std::get<bool>(flight.release(*first)));
  EXPECT_FALSE(std::get<bool>(flight.release(*first)));

  const auto second = std::get<std::optional<FlightLock>>(flight.try_lock("AAPL"));
  ASSERT_TRUE(second.has_value());
  // Each locking of a key gets a new owner value. Without that, a late release by an earlier
  // holder could not be told from one by the present holder.
  EXPECT_NE(second->owner, first->owner);
  // The lock lives 500 ms: still held at 499, free at exactly 500.
  clock.advance(milliseconds(499));
  EXPECT_TRUE(std::get<FlightLook>(flight.look("AAPL")).locked);
  clock.advance(milliseconds(1));
  EXPECT_FALSE(std::get<FlightLook>(flight.look("AAPL")).locked);
  // Its holder comes back too late: the lock is no longer its own to release.
  const auto third = std::get<std::optional<FlightLock>>(flight.try_lock("AAPL"));
  ASSERT_TRUE(third.has_value());
  // The key is the same but the owner is the expired one, so the third holder keeps its lock.
  EXPECT_FALSE(std::get<bool>(flight.release(*second)));
  EXPECT_TRUE(std::get<FlightLook>(flight.look("AAPL")).locked);
}

TEST(MemoryFlight, KeepsAnAnswerForTheReuseTime) {
  FakeClock clock;
  MemoryFlight flight(clock, FlightTimes{milliseconds(500), seconds(60)});
  EXPECT_FALSE(std::get<FlightLook>(flight.look("AAPL")).answer.has_value());
  flight.store("AAPL", CHART);
  clock.advance(seconds(59));
  const auto look = std::get<FlightLook>(flight.look("AAPL"));
  ASSERT_TRUE(look.answer.has_value());
  EXPECT_EQ(look.answer->at(0).content, "AAPL chart");
  EXPECT_EQ(look.answer->at(0).attachment->bytes, CHART[0].attachment->bytes);
  // 59 s and 1 s make the full 60, and the answer is gone at that very moment, not after it.
  clock.advance(seconds(1));
  EXPECT_FALSE(std::get<FlightLook>(flight.look("AAPL")).answer.has_value());
}

TEST(WaitForAnswer, EndsWithTheAnswerTheHolderGoneOrTheLongestWait) {
  FakeClock clock;
  // The lock outlives the 2 s wait used below, so expiry cannot be what ends the wait for the held
  // key.
  MemoryFlight flight(clock, FlightTimes{seconds(30), seconds(60)});

  // Stored already: no wait.
  flight.store("stored", CHART);
  auto got = std::get<std::optional<Answer>>(
      wait_for_answer(flight, "stored", clock, seconds(2), milliseconds(20)));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->at(0).content, "AAPL chart");
  EXPECT_TRUE(clock.slept().empty());

  // No lock and no answer: the caller computes it.
  EXPECT_FALSE(std::get<std::optional<Answer>>(
                   wait_for_answer(flight, "nobody", clock, seconds(2), milliseconds(20)))
                   .has_value());
  EXPECT_TRUE(clock.slept().empty());

  // Held and never stored: gives up after the longest wait, in steps of the interval.
  ASSERT_TRUE(std::get<std::optional<FlightLock>>(flight.try_lock("held")).has_value());
  EXPECT_FALSE(std::get<std::optional<Answer>>(
                   wait_for_answer(flight, "held", clock, seconds(2), milliseconds(20)))
                   .has_value());
  const auto slept = clock.slept();
  // 2 s in steps of 20 ms makes 100 sleeps. The two waits before slept not at all, so the record
  // holds this wait alone.
  EXPECT_EQ(slept.size(), 100u);
  for (const auto step : slept) EXPECT_EQ(step, milliseconds(20));
}

TEST(MemoryInteractions, ClaimsOnceAndGivesLaterDeliveriesTheFirstResponse) {
  FakeClock clock;
  MemoryInteractions interactions(clock);
  const auto first = std::get<InteractionClaim>(interactions.claim("1001"));
  EXPECT_TRUE(first.first);
  const auto early = std::get<InteractionClaim>(interactions.claim("1001"));
  EXPECT_FALSE(early.first);
  // Claimed but not yet answered: a delivery in this gap is told that it is not the first, with an
  // empty response.
  EXPECT_EQ(early.response, "");
  interactions.keep_response("1001", R"({"type":5})");
  clock.advance(seconds(899));
  const auto late = std::get<InteractionClaim>(interactions.claim("1001"));
  EXPECT_FALSE(late.first);
  EXPECT_EQ(late.response, R"({"type":5})");
  EXPECT_TRUE(std::get<InteractionClaim>(interactions.claim("1002")).first);
  // 899 s and 1 s make 900, counted from the first claim. The claim made at 899 s did not renew
  // the entry, or this id would still be taken.
  clock.advance(seconds(1));
  // The token is dead after 15 minutes: a delivery then is a new interaction to the store.
  EXPECT_TRUE(std::get<InteractionClaim>(interactions.claim("1001")).first);
}

}  // namespace
}  // namespace leap_bot
