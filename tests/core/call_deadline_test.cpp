// One deadline for a whole entry-point call, with a client that knows nothing of deadlines:
// a request held past the deadline still answers, and the call asks nothing more after it.
#include "leap_detail/call_deadline.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core_fixture.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/entry_points.hpp"
#include "manual_deadline_clock.hpp"

namespace leap::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLimit{100};

class CallDeadlineTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    market->set_call_time_limit(kLimit);
  }

  // Lets `granted` requests through, holds the next `held` ones until the call's deadline has
  // passed, then lets everything through.
  template <typename Call>
  auto run_past_the_deadline(int granted, Call call, int held = 1) {
    market->hold();
    market->release(granted);
    auto running = std::async(std::launch::async, call);
    EXPECT_TRUE(market->wait_for_waiting(held, std::chrono::seconds(30)));
    clock.advance(kLimit * 2);
    market->release_all();
    return running.get();
  }

  ManualDeadlineClock clock;
  const std::string a = in_days(300), b = in_days(400), c = in_days(500), d = in_days(600);
  const FakeSymbol listed{
      .last_price = 10.0,
      .expirations = {a, b, c, d},
      .chains = {
          {a, {row(10, 1, 1)}}, {b, {row(10, 2, 2)}}, {c, {row(10, 3, 3)}}, {d, {row(10, 4, 4)}}}};
  const std::string too_long =
      "the market data took longer than the 0.1 seconds allowed for one call";
};

TEST_F(CallDeadlineTest, TheListingKeepsWhatItHadAndAsksNoMore) {
  market->set_symbol("ABC", listed);
  // Last price, expirations and the first chain come in time; the second is held.
  const LeapResult result =
      run_past_the_deadline(3, [&] { return list_leap_expirations_on("ABC", today); });
  ASSERT_TRUE(result.references) << result.error;
  ASSERT_EQ(result.references->size(), 2u);  // the held chain still answered
  EXPECT_EQ(result.references->at(0).expiration, a);
  EXPECT_EQ(result.references->at(1).expiration, b);
  EXPECT_EQ(market->request_log(), (std::vector<std::string>{"ABC last_price", "ABC expirations",
                                                             "ABC calls " + a, "ABC calls " + b}));
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"warning: Call chain unavailable for ABC " + c + ": " +
                                     too_long + "; 1 later expiration not asked for"});
}

TEST_F(CallDeadlineTest, EveryEntryPointAnswersDataUnavailablePastIt) {
  market->set_symbol("ABC", listed);
  const LeapResult evaluated =
      run_past_the_deadline(0, [&] { return evaluate_leap_on("ABC", 10, a, 1, today); });
  EXPECT_EQ(evaluated.error, DATA_UNAVAILABLE);
  EXPECT_EQ(evaluated.current_price, 10.0);

  const auto expirations =
      run_past_the_deadline(0, [&] { return get_leap_expirations_on("ABC", today); });
  EXPECT_EQ(expirations.message, DATA_UNAVAILABLE);

  const LeapResult listing =
      run_past_the_deadline(0, [&] { return list_leap_expirations_on("ABC", today); });
  EXPECT_EQ(listing.error, DATA_UNAVAILABLE);
  EXPECT_EQ(listing.current_price, 0.0);

  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "warning: Expirations unavailable for ABC: " + too_long,
                             "warning: LEAP expiration lookup unavailable for ABC: " + too_long,
                             "warning: LEAP expiration lookup unavailable for ABC: " + too_long}));
}

TEST_F(CallDeadlineTest, TheComparisonsWorkersShareItsDeadline) {
  market->set_symbol("ABC", listed);
  // Both workers' first chains are held past the deadline; the two later ones are never asked.
  const LeapComparison comparison = run_past_the_deadline(
      2, [&] { return compare_leaps_on("ABC", {.max_chains_in_flight = 2}, today); }, 2);
  ASSERT_EQ(comparison.rows.size(), 2u) << comparison.message;
  EXPECT_EQ(comparison.rows[0].expiration, a);
  EXPECT_EQ(comparison.rows[1].expiration, b);
  EXPECT_EQ(market->requests(), 4);
  // One warning stands for both chains the deadline cut off.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"warning: Call chain unavailable for ABC " + c + ": " +
                                      too_long + "; 1 later expiration not read in time either"}));
  EXPECT_EQ(comparison.message, "2 of 4 LEAP expirations read; 2 not answered in time");
}

TEST_F(CallDeadlineTest, AnEntryPointInsideAnotherKeepsTheOuterDeadline) {
  market->set_symbol("ABC", listed);
  const auto answer = run_past_the_deadline(0, [&] {
    const CallDeadline outer;
    get_call_choices("ABC", a);  // held past the outer deadline; answers in time for itself
    return get_call_choices("ABC", b);
  });
  EXPECT_EQ(answer.message, DATA_UNAVAILABLE);
  EXPECT_EQ(market->request_log(), std::vector<std::string>{"ABC calls " + a});
}

TEST_F(CallDeadlineTest, EachCallHasItsOwnDeadline) {
  market->set_symbol("ABC", listed);
  EXPECT_EQ(list_leap_expirations_on("ABC", today).references->size(), 4u);
  clock.advance(kLimit * 2);
  EXPECT_EQ(list_leap_expirations_on("ABC", today).references->size(), 4u);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace leap::testing
