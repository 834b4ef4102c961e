#include "leap/log.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <thread>
#include <vector>

#include "log_capture.hpp"

namespace leap {
namespace {

TEST(Log, MakesItsOwnLoggerOnceWhenNoFrontEndDid) {
  spdlog::drop("leap");
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [i] { warn("Quote unavailable for %s: %s", "T" + std::to_string(i), "x"); });
  }
  for (auto& thread : threads) thread.join();
  const auto logger = spdlog::get("leap");
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(logger->should_log(spdlog::level::warn));
}

TEST(Log, UsesTheLoggerAFrontEndRegistered) {
  testing::LogCapture capture;
  warn("Call chain unavailable for %s %s: %s", "NVDA", "2027-01-15", "HTTP 500");
  warn("100%% literal");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "warning: Call chain unavailable for NVDA 2027-01-15: HTTP 500",
                                 "warning: 100% literal"}));
}

}  // namespace
}  // namespace leap
