// Bounded time and memory against any answer: nesting, size, and one deadline for the feed
// of an entry-point call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <leap/leap.hpp>
#include <string>

#include "leap_common/dates.hpp"
#include "log_capture.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

// Builds `depth` opening brackets, the inside text and as many closing ones, so nested(2, "1") is
// [[1]].
std::string nested(int depth, const std::string& inside) {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

// A chart answer whose meta holds the JSON text `filler` beside the price, five levels deep.
std::string chart_with(const std::string& filler) {
  // The filler starts inside five open levels: the outer object, chart, the result array, its
  // element and meta. A filler of depth n therefore reaches level 5 + n.
  return R"({"chart":{"result":[{"meta":{"regularMarketPrice":140.25,"filler":)" + filler +
         R"(},"timestamp":[1740407400],"indicators":{"quote":[{"close":[140.25]}]}}],)"
         R"("error":null}})";
}

// The body travels as a JSON string inside the scenario, so dump() escapes its quotes, and its
// brackets add no nesting to the scenario itself. The symbol's own price is 1.0 while chart_with
// says 140.25, so a test that reads 140.25 knows that the body was served and not the ordinary
// answer.
std::string scenario_with_price_body(const std::string& body) {
  return nlohmann::json{{"symbols", {{"NVDA", {{"price", 1.0}, {"closes", {1.0}}}}}},
                        {"faults", {{{"request", "price"}, {"kind", "body"}, {"body", body}}}}}
      .dump();
}

TEST(YahooLimits, AnswersNestedDeeperThanSixtyFourLevelsAreRefused) {
  const struct {
    int filler_depth;
    bool read;
  } cases[] = {{58, true}, {59, true}, {60, false}, {1'000'000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filler_depth);
    LoopbackMarket market(scenario_with_price_body(chart_with(nested(c.filler_depth, "1"))));
    auto feed = market.client->open_feed("NVDA");
    if (c.read) {
      EXPECT_EQ(feed->fetch_last_price(), 140.25);
    } else {
      // A try block instead of EXPECT_THROW, because the message must be checked too: another
      // FeedError would otherwise pass for the nesting limit.
      try {
        feed->fetch_last_price();
        ADD_FAILURE() << "no failure";
      } catch (const FeedError& e) {
        EXPECT_THAT(e.what(), HasSubstr("nested deeper than 64 levels"));
      }
    }
  }
}

TEST(YahooLimits, BracketsInsideTextsDoNotCount) {
  // The JSON text is a thousand brackets, an escaped quote and one more bracket. The escaped quote
  // does not end the text, so a depth count has to follow escapes as well as quotes.
  const std::string text = "\"" + std::string(1000, '[') + "\\\"[\"";
  LoopbackMarket market(scenario_with_price_body(chart_with(text)));
  EXPECT_EQ(market.client->open_feed("NVDA")->fetch_last_price(), 140.25);
}

// White space before a JSON value is legal and the chart behind it is good, so size is the one
// ground for refusing this answer.
TEST(YahooLimits, AnswersLargerThanAnyOfTheServiceAreRefused) {
  // Nine megabytes of white space before a good chart: far beyond a chain's 60 KB.
  LoopbackMarket market(
      scenario_with_price_body(std::string(9 * 1024 * 1024, ' ') + chart_with("null")));
  try {
    market.client->open_feed("NVDA")->fetch_last_price();
    ADD_FAILURE() << "no failure";
  } catch (const FeedError& e) {
    EXPECT_THAT(e.what(), HasSubstr("far too large"));
  }
}

// Ten LEAP chains, each answered after `delay_ms` (or dripping a byte at a time).
std::string slow_chains(const char* kind, int delay_ms) {
  nlohmann::json expirations = nlohmann::json::array();
  // Gives expirations 300, 330 and so on up to 570 days ahead.
  for (int i = 0; i < 10; ++i) expirations.push_back(300 + 30 * i);
  return nlohmann::json{
      {"symbols",
       {{"NVDA",
         {{"price", 140.25},
          {"closes", {140.25}},
          {"expirations", expirations},
          {"chain_model", {{"strikes", {100, 180, 10}}, {"iv", 0.4}}},
          {"faults", {{{"request", "chain"}, {"kind", kind}, {"delay_ms", delay_ms}}}}}}}}}
      .dump();
}

class YahooCallDeadline : public ::testing::Test {
 protected:
  // The installed client gives each call `limit`; each request alone may take 3 s.
  void install(const std::string& scenario, milliseconds limit) {
    market = std::make_unique<LoopbackMarket>(scenario);
    // The limit has to be in the options before the client is built from them. The entry points
    // take no client argument, so the tests reach this one through InstalledClient.
    market->options.call_time_limit = limit;
    installed =
        std::make_unique<InstalledClient>(std::make_shared<YahooFinanceClient>(market->options));
  }

  // Members are destroyed in reverse order: the log first, then the installed client, and the
  // market last, so the client is gone before the market it talks to.
  std::unique_ptr<LoopbackMarket> market;
  std::unique_ptr<InstalledClient> installed;
  LogCapture log;
};

TEST_F(YahooCallDeadline, ASlowListingKeepsTheChainsItHadInTime) {
  // Each chain takes 0.4 s: within the 3 s of a request, but ten of them are not within 1.5 s.
  install(slow_chains("slow", 400), milliseconds(1500));
  const LeapResult result = list_leap_expirations("NVDA");
  ASSERT_TRUE(result.references) << result.error;
  // At 0.4 s each, three chains end by 1.2 s and the fourth would need 1.6 s. The bounds are
  // looser than that, so a slow machine does not fail the test.
  EXPECT_GE(result.references->size(), 1u);
  EXPECT_LT(result.references->size(), 10u);
  EXPECT_LT(market->requests("chain"), 10);
  const auto lines = log.lines();
  // One line speaks for the whole call, however many expirations were left out.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("the market data took longer than the 1.5 seconds allowed for "
                                  "one call"));
  EXPECT_THAT(lines[0], HasSubstr("later expirations not asked for"));
}

// Bytes keep arriving here, so a limit on silence alone would not end the request; the call's
// deadline must also cut an answer that is under way. The price was read before the chains and
// stays in the result beside the error.
TEST_F(YahooCallDeadline, DrippingChainsEndWithTheCall) {
  install(slow_chains("drip", 100), milliseconds(1000));
  const LeapResult result = list_leap_expirations("NVDA");
  EXPECT_EQ(result.error, DATA_UNAVAILABLE);
  EXPECT_EQ(result.current_price, 140.25);
  EXPECT_LT(market->requests("chain"), 3);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], HasSubstr("allowed for one call"));
  // The first of the ten chains uses up the second, which leaves nine.
  EXPECT_THAT(lines[0], HasSubstr("9 later expirations not asked for"));
}

TEST_F(YahooCallDeadline, ASilentServiceEndsEveryEntryPointWithTheCall) {
  // Each answer is held back for 60 s, so the first request of a call outlasts its 0.8 s.
  const std::string silent = R"({"symbols": {"NVDA": {"price": 1.0, "closes": [1.0],
      "expirations": [300]}}, "faults": [{"request": "price", "kind": "slow", "delay_ms": 60000},
      {"request": "closes", "kind": "slow", "delay_ms": 60000},
      {"request": "chain", "kind": "slow", "delay_ms": 60000}]})";
  install(silent, milliseconds(800));
  EXPECT_EQ(evaluate_leap("NVDA", 150, format_iso_date(add_days(today_local(), 300))).error,
            DATA_UNAVAILABLE);
  EXPECT_EQ(get_leap_expirations("NVDA").message, DATA_UNAVAILABLE);
  EXPECT_EQ(list_leap_expirations("NVDA").error, DATA_UNAVAILABLE);
  EXPECT_EQ(get_call_choices("NVDA", format_iso_date(add_days(today_local(), 300))).message,
            DATA_UNAVAILABLE);
  // Once the price has used up the call's time, not even the closes are asked for.
  EXPECT_EQ(market->requests("price"), 3);
  EXPECT_EQ(market->requests("closes"), 0) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(market->requests("chain"), 1);
  for (const auto& line : log.lines()) {
    EXPECT_THAT(line, HasSubstr("the market data took longer than the 0.8 seconds allowed for "
                                "one call"));
  }
}

TEST(YahooCallTimeLimit, IsASettingOfTheClient) {
  EXPECT_EQ(YahooOptions{}.call_time_limit, DEFAULT_CALL_TIME_LIMIT);
  EXPECT_EQ(DEFAULT_CALL_TIME_LIMIT, milliseconds(30'000));
  // Nothing is fetched here, so no server has to answer at this address.
  auto options = YahooOptions::for_base_url("http://127.0.0.1:9");
  options.call_time_limit = milliseconds(1234);
  EXPECT_EQ(YahooFinanceClient(options).call_time_limit(), milliseconds(1234));
}

}  // namespace
}  // namespace leap::testing
