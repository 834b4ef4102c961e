/*
 * Checks how warnings reach the logger named "leap" and how their text reads once there. The Log
 * tests call warn with printf-style patterns and look at spdlog's registry or at a LogCapture set
 * up before the first warning; the LogText test calls printable_log_text directly.
 */
#include "leap_common/log.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <thread>
#include <vector>

#include "log_capture.hpp"

namespace leap {
namespace {

TEST(Log, MakesItsOwnLoggerOnceWhenNoFrontEndDid) {
  // Removes a logger registered earlier, so the eight threads race to create it. spdlog throws
  // when a name is registered twice.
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
  // With no arguments the pattern is still formatted, so %% becomes a single percent sign.
  warn("100%% literal");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "warning: Call chain unavailable for NVDA 2027-01-15: HTTP 500",
                                 "warning: 100% literal"}));
}

TEST(Log, ServiceTextIsCleanedBeforeItIsLogged) {
  testing::LogCapture capture;
  const std::string hostile = "Invalid\r\nwarning: forged line\x1b[31m red \xff\xc3 \u202e";
  warn("Call chain unavailable for %s %s: %s", "NVDA", "2027-01-15", hostile);
  warn("Quote unavailable for %s: %s", "NVDA", std::string(100'000, 'x'));
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "warning: Call chain unavailable for NVDA 2027-01-15: Invalid\\r\\nwarning: forged "
            "line\\x1b[31m red \\xff\\xc3 \\u202e");
  EXPECT_EQ(lines[1],
            "warning: Quote unavailable for NVDA: " + std::string(LOGGED_TEXT_LIMIT, 'x') + "…");
}

TEST(LogText, KeepsPrintableUnicodeAndCountsCodePoints) {
  EXPECT_EQ(printable_log_text("Ünïcödé €5 — fine"), "Ünïcödé €5 — fine");
  EXPECT_EQ(printable_log_text("ééé", 2), "éé…");
  EXPECT_EQ(printable_log_text("ab", 2), "ab");
  // U+0085 is valid UTF-8 but a control character, so it is escaped as one code point, not as its
  // two bytes.
  EXPECT_EQ(printable_log_text("\t\x7f\xc2\x85", 10), "\\t\\x7f\\u0085");
  // An overlong encoding and a lone surrogate are not valid UTF-8.
  EXPECT_EQ(printable_log_text("\xc0\xaf\xed\xa0\x80"), "\\xc0\\xaf\\xed\\xa0\\x80");
}

}  // namespace
}  // namespace leap
