// Admission by what can still be answered in time, and refusals logged once a period.
#include "leap_bot/admission.hpp"

#include <gtest/gtest.h>

#include "bot_fakes.hpp"
#include "leap_bot/refusal_tally.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

TEST(Admission, AdmitsWhatTheWorkersCanAnswerWithinThirteenMinutes) {
  Admission admission(8);
  EXPECT_EQ(admission.wait_before_admitted(5000), std::nullopt);  // nothing measured yet

  for (int i = 0; i < 4; ++i) admission.answered(200s);
  struct Case {
    std::size_t ahead;
    std::optional<std::chrono::seconds> wait;
  };
  // 200 s an answer, 8 at a time: 24 ahead finish at 600 s, then the new one at 800 s.
  for (const auto& [ahead, wait] :
       {Case{0, std::nullopt}, Case{7, std::nullopt}, Case{8, std::nullopt}, Case{23, std::nullopt},
        Case{24, 20s}, Case{31, 20s}, Case{32, 220s}}) {
    EXPECT_EQ(admission.wait_before_admitted(ahead), wait) << ahead;
  }

  Admission slow(8);
  slow.answered(781s);
  EXPECT_EQ(slow.wait_before_admitted(0), 1s);
  slow.answered(779s);  // mean 780 s: just in time alone
  EXPECT_EQ(slow.wait_before_admitted(0), std::nullopt);
  EXPECT_EQ(slow.wait_before_admitted(8), 780s);
}

TEST(Admission, TheRecentTimeIsTheMeanOfTheLastAnswers) {
  Admission admission(8);
  EXPECT_EQ(admission.recent_time(), 0s);
  admission.answered(1s);
  admission.answered(3s);
  EXPECT_EQ(admission.recent_time(), 2s);
  for (std::size_t i = 0; i < RECENT_ANSWERS; ++i) admission.answered(100ms);
  EXPECT_EQ(admission.recent_time(), 100ms);  // the slow start forgotten
}

TEST(RefusalTally, ABurstIsOneLineAPeriod) {
  FakeClock clock;
  RefusalTally tally(clock);
  EXPECT_EQ(tally.report(), std::nullopt);
  clock.advance(10min);  // quiet: no period runs
  for (int i = 0; i < 4; ++i) tally.add(Refusal::busy);
  tally.add(Refusal::rate_limited);
  clock.advance(30s);
  tally.add(Refusal::queue_full);
  tally.add(Refusal::queue_full);
  EXPECT_EQ(tally.report(), std::nullopt);
  clock.advance(30s);
  EXPECT_EQ(tally.report(),
            "7 commands refused in the last minute: 4 busy, 2 queue full, 1 rate limited");
  EXPECT_EQ(tally.report(), std::nullopt);
  clock.advance(5min);
  EXPECT_EQ(tally.report(), std::nullopt);

  tally.add(Refusal::restarting);
  clock.advance(5s);
  EXPECT_EQ(tally.report(), std::nullopt);
  EXPECT_EQ(tally.report_now(), "1 command refused in the last 5 seconds: 1 restarting");
  EXPECT_EQ(tally.report_now(), std::nullopt);
}

}  // namespace
}  // namespace leap_bot
