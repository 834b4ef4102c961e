// Each interaction once: the first caller of an id answers, every later one gets that answer.
#include "leap_bot/interaction_registry.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "bot_fakes.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

TEST(InMemoryInteractionRegistry, TheFirstResponseIsGivenAgainForFifteenMinutes) {
  FakeClock clock;
  InMemoryInteractionRegistry registry(clock);
  EXPECT_EQ(registry.claim("1"), std::nullopt);
  registry.remember("1", R"({"type":5})");
  EXPECT_EQ(registry.claim("2"), std::nullopt);
  registry.remember("2", "ephemeral");

  EXPECT_EQ(registry.claim("1"), R"({"type":5})");
  registry.remember("1", "a later answer changes nothing");
  EXPECT_EQ(registry.claim("1"), R"({"type":5})");
  EXPECT_EQ(registry.claim("2"), "ephemeral");

  clock.advance(14min + 59s);
  EXPECT_EQ(registry.claim("1"), R"({"type":5})");
  clock.advance(1s);
  EXPECT_EQ(registry.claim("1"), std::nullopt);  // its token is dead: a new interaction
  EXPECT_EQ(registry.size(), 1u);                // "2" forgotten too
}

TEST(InMemoryInteractionRegistry, MemoryFollowsTheIdsOfTheLastFifteenMinutes) {
  FakeClock clock;
  InMemoryInteractionRegistry registry(clock);
  for (int minute = 0; minute < 60; ++minute) {
    for (int i = 0; i < 100; ++i) {
      const auto id = std::to_string(minute * 1000 + i);
      ASSERT_EQ(registry.claim(id), std::nullopt);
      registry.remember(id, "r");
    }
    clock.advance(1min);
  }
  EXPECT_EQ(registry.size(), 1500u);
}

TEST(InMemoryInteractionRegistry, ARepeatWhileTheFirstIsAnsweringWaitsForItsResponse) {
  FakeClock clock;
  InMemoryInteractionRegistry registry(clock);
  ASSERT_EQ(registry.claim("7"), std::nullopt);
  auto repeat = std::async(std::launch::async, [&] { return registry.claim("7"); });
  std::this_thread::sleep_for(50ms);
  registry.remember("7", "first");
  EXPECT_EQ(repeat.get(), "first");

  // A first caller that never answers: the repeat is let go, told to leave it to the first.
  ASSERT_EQ(registry.claim("8"), std::nullopt);
  EXPECT_EQ(registry.claim("8"), "");
}

}  // namespace
}  // namespace leap_bot
