// Autocomplete's expiration lookups: kept per symbol, and within a limit per user however fast
// they type; the market data replaced by a counting fetch.
#include "leap_bot/autocomplete.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "bot_fakes.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

// Long enough for a fetch that returns at once on a loaded machine; not a measure of speed.
constexpr std::chrono::milliseconds kWait = 10s;

class AutocompleteTest : public ::testing::Test {
 protected:
  AutocompleteTest()
      : lookup(
            clock,
            [this](const std::string& symbol) {
              ++fetched;
              leap::ExpirationsAnswer answer;
              if (symbol == "DOWN") {
                answer.message = "Options data unavailable right now. Try again in a few minutes.";
                return answer;
              }
              answer.price = 100;
              answer.expirations = {{"2026-01-16", 30}, {"2027-01-15", 300}};
              return answer;
            },
            pool) {}

  Choices ask(const std::string& user, const std::string& symbol) {
    return lookup.choices(user, symbol, "", kWait);
  }

  const Choices offered{{"2027-01-15 (300 DTE)", "2027-01-15"}};
  FakeClock clock;
  std::atomic<int> fetched{0};
  WorkPool pool{2, 16};
  ExpirationLookup lookup;
};

TEST_F(AutocompleteTest, AUserPastTheLimitIsAnsweredFromWhatIsKeptAndStartsNoLookup) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ask("alice", "S" + std::to_string(i)), offered) << i;
  EXPECT_EQ(fetched.load(), 5);

  // Over the limit: a new symbol gets no choices and no fetch; a kept one still gets its choices.
  EXPECT_EQ(ask("alice", "NEW"), Choices{});
  EXPECT_EQ(ask("alice", " s3 "), offered);
  EXPECT_EQ(fetched.load(), 5);

  // Another user is not held up, and what they fetched serves the first one too.
  EXPECT_EQ(ask("bob", "NEW"), offered);
  EXPECT_EQ(ask("alice", "new"), offered);
  EXPECT_EQ(fetched.load(), 6);

  // A window later the first user may look up again.
  clock.advance(LOOKUP_WINDOW);
  EXPECT_EQ(ask("alice", "LATER"), offered);
  EXPECT_EQ(fetched.load(), 7);
}

TEST_F(AutocompleteTest, AFloodOfDistinctSymbolsFromOneUserCostsAHandfulOfLookups) {
  for (int i = 0; i < 22237; ++i) {
    ask("mallory", "X" + std::to_string(i));
    if (i % 1500 == 0) clock.advance(1s);  // 15 s of typing
  }
  EXPECT_EQ(fetched.load(), 5);
}

TEST_F(AutocompleteTest, NothingIsFetchedForATooLongOrEmptySymbol) {
  EXPECT_EQ(ask("carol", std::string(21, 'A')), Choices{});
  EXPECT_EQ(ask("carol", std::string(6000, 'A')), Choices{});
  EXPECT_EQ(ask("carol", "   "), Choices{});
  EXPECT_EQ(fetched.load(), 0);
}

TEST_F(AutocompleteTest, AnOutageIsAskedAgainAfterSecondsNotAMinute) {
  EXPECT_EQ(ask("dave", "DOWN"), Choices{});
  EXPECT_EQ(ask("dave", "down"), Choices{});
  EXPECT_EQ(fetched.load(), 1);
  clock.advance(OUTAGE_REUSE);
  EXPECT_EQ(ask("dave", "DOWN"), Choices{});
  EXPECT_EQ(fetched.load(), 2);

  EXPECT_EQ(ask("dave", "UP"), offered);
  clock.advance(50s);
  EXPECT_EQ(ask("dave", "UP"), offered);
  EXPECT_EQ(fetched.load(), 3);
}

}  // namespace
}  // namespace leap_bot
