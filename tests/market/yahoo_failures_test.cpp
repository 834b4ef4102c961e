// How YahooFinanceClient answers the service's failures: what it retries, and what it reports
// as an unknown symbol (NotFoundError) or as a failure of the service (FeedError).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "leap_common/dates.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// Plays scripted service faults on a loopback server and checks how often the client asks again
// and which error, if any, reaches the caller. A table row travels from its fault text through
// scenario_with() into a LoopbackMarket, then through a feed opened on that market's client, run()
// for one operation, and a comparison with the server's request counts. The tests after the table
// cover what a row cannot express: elapsed time, state kept between two feeds, reused connections
// and unreachable hosts. Where such a test needs other settings, it changes the market's options
// first and then builds its own client from them.
enum class Operation { price, closes, expirations, chain };
// An operation counts as answered only if it throws nothing and also returns data, because run()
// turns an empty result into an exception.
enum class Outcome { answered, not_found, feed_error };

// This stays an aggregate, so the rows below are filled in by position and the order of the fields
// matters. Rows that leave out the last field get NVDA, the one symbol the scenario knows; the two
// that need a real "not found" name NOPE instead.
struct FailureCase {
  const char* name;
  const char* faults;  // the scenario's faults, a JSON array
  Operation operation;
  Outcome outcome;
  // Compared only when the outcome is feed_error, so rows with another outcome leave it empty.
  const char* message;                   // part of the failure's text
  // Kinds that a row leaves out are not checked at all. A count of 0 is therefore a claim of its
  // own: CrumbEmpty lists expirations as 0 to show that the options request was never sent without
  // a usable crumb.
  std::map<std::string, long> requests;  // requests the server saw, by kind
  const char* symbol = "NVDA";
};

// The fault text is pasted in as it stands, so it has to be a valid JSON array, with "[]" for no
// faults. The raw string stops after the "faults" key, and the brace added at the end closes the
// whole scenario. The expiration 300 is a number of days from today, which is why the tests ask
// for in_days(300); its chain holds one call, at strike 150.
std::string scenario_with(const char* faults) {
  return std::string(R"({"symbols": {"NVDA": {"price": 140.25, "closes": [139.0, 140.25],
      "expirations": [300], "chains": {"300": [{"strike": 150, "bid": 25, "ask": 26}]}}},
      "faults": )") +
         faults + "}";
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const FailureCase& row, std::ostream* out) {
  *out << row.name;
}

// Gives the date in the ISO form that fetch_calls() takes and fetch_expirations() returns, so one
// helper serves both as an argument and as an expected value.
std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

// Reduces four calls with different return types to one rule: return quietly if there is data,
// throw otherwise. The std::logic_error is chosen to be neither NotFoundError nor FeedError, so a
// fault that the client passes off as missing data fails the row whichever outcome it expects.
void run(TickerFeed& feed, Operation operation) {
  switch (operation) {
    case Operation::price:
      // The test is for a value being present, not for its size; a price of zero would still count
      // as an answer.
      if (!feed.fetch_last_price()) throw std::logic_error("no price");
      return;
    case Operation::closes:
      if (feed.fetch_daily_closes("5d").empty()) throw std::logic_error("no bars");
      return;
    case Operation::expirations:
      // Expirations are where a fault is easiest to lose, because an empty list is also a
      // legitimate answer for a symbol without options. The scenario does list one date, so an
      // empty list here means that a failure was swallowed.
      if (feed.fetch_expirations().empty()) throw std::logic_error("read as no options");
      return;
    case Operation::chain:
      // Asks for the single expiration the scenario has a chain for; a different number of days
      // would come back empty even without a fault.
      if (feed.fetch_calls(in_days(300)).empty()) throw std::logic_error("no calls");
      return;
  }
}

// Holds no state. Each row builds its own market in the test body, so faults limited by "times"
// and the request counts start afresh for each one.
class YahooFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(YahooFailures, AreRetriedOrReportedAsTheTableSays) {
  const FailureCase& row = GetParam();
  LoopbackMarket market(scenario_with(row.faults));
  // Opening the feed stands outside the expectations below, so an exception thrown here fails the
  // row. The failures in the table have to come from the operation itself.
  auto feed = market.client->open_feed(row.symbol);
  switch (row.outcome) {
    case Outcome::answered:
      EXPECT_NO_THROW(run(*feed, row.operation));
      break;
    case Outcome::not_found:
      EXPECT_THROW(run(*feed, row.operation), NotFoundError);
      break;
    case Outcome::feed_error:
      // Written as a try block because the text of the error matters as well as its type. Any
      // other exception, such as the std::logic_error from run(), passes this handler and is
      // reported by GoogleTest as a failure.
      try {
        run(*feed, row.operation);
        // Reached only when the operation returned normally, which would otherwise let the row
        // pass without a check.
        ADD_FAILURE() << "no failure";
      } catch (const FeedError& e) {
        EXPECT_THAT(e.what(), HasSubstr(row.message));
      }
      break;
  }
  // The counts are compared after every outcome, since the result alone does not show how it was
  // reached: an answer after one retry and an answer at once look the same to the caller. A count
  // of 2 stands for the first attempt and one retry.
  for (const auto& [kind, expected] : row.requests) {
    EXPECT_EQ(market.requests(kind), expected) << "requests of kind " << kind;
  }
}

// A fault with "times": 1 hits only the first request of its kind; without "times" it also hits
// the retry. So one 503 on closes gives 2 requests and an answer, while a lasting 503 on the chain
// gives 2 requests and a FeedError. Session counts follow the operation: options need a cookie and
// a crumb beforehand, so a 401 makes 2 of each, while a chart fetches its first session only after
// the 401, which makes 1. The lambda at the end turns the row names into test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ServiceAnswers, YahooFailures,
    ::testing::Values(
        // The only answers that mean "not found".
        FailureCase{"ChartJsonNotFound",
                    "[]",
                    Operation::closes,
                    Outcome::not_found,
                    "",
                    {{"closes", 1}},
                    "NOPE"},
        FailureCase{"ChartJsonNotFoundOnPrice",
                    "[]",
                    Operation::price,
                    Outcome::not_found,
                    "",
                    {{"price", 1}},
                    "NOPE"},
        // Other 404s, 5xx, HTML and broken JSON are failures of the service.
        FailureCase{"ChartHtml404",
                    R"([{"request": "closes", "kind": "html_404"}])",
                    Operation::closes,
                    Outcome::feed_error,
                    "answered with an error (HTTP 404)",
                    {{"closes", 1}}},
        FailureCase{"OptionsHtml404",
                    R"([{"request": "expirations", "kind": "html_404"}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "(HTTP 404)",
                    {{"expirations", 1}}},
        FailureCase{"ChartOtherJsonError",
                    R"([{"request": "closes", "kind": "body", "status": 400,
                        "body": "{\"chart\":{\"result\":null,\"error\":{\"code\":\"Bad Request\",\"description\":\"Invalid input\"}}}"}])",
                    Operation::closes,
                    Outcome::feed_error,
                    "reported an error (Invalid input)",
                    {{"closes", 1}}},
        FailureCase{"OptionsJsonError",
                    R"([{"request": "chain", "kind": "body",
                        "body": "{\"optionChain\":{\"result\":null,\"error\":{\"code\":\"Internal\",\"description\":\"Something broke\"}}}"}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "Something broke",
                    {{"chain", 1}}},
        FailureCase{"ServerErrorOnceIsRetried",
                    R"([{"request": "closes", "kind": "error", "status": 503, "times": 1}])",
                    Operation::closes,
                    Outcome::answered,
                    "",
                    {{"closes", 2}}},
        FailureCase{"ServerErrorTwiceFails",
                    R"([{"request": "chain", "kind": "error", "status": 503}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "Yahoo Finance is having problems (HTTP 503)",
                    {{"chain", 2}}},
        FailureCase{
            "HtmlInsteadOfJson",
            R"([{"request": "price", "kind": "body", "body": "<html><body>Maintenance</body></html>"}])",
            Operation::price,
            Outcome::feed_error,
            "could not be read",
            {{"price", 1}}},
        FailureCase{"MalformedChart",
                    R"([{"request": "closes", "kind": "malformed"}])",
                    Operation::closes,
                    Outcome::feed_error,
                    "could not be read",
                    {{"closes", 1}}},
        FailureCase{"MalformedChain",
                    R"([{"request": "chain", "kind": "malformed"}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "could not be read",
                    {{"chain", 1}}},
        // 401: one fresh session and one more try; never "no options".
        FailureCase{"OptionsUnauthorizedOnce",
                    R"([{"request": "expirations", "kind": "unauthorized", "times": 1}])",
                    Operation::expirations,
                    Outcome::answered,
                    "",
                    {{"expirations", 2}, {"cookie", 2}, {"crumb", 2}}},
        FailureCase{"OptionsUnauthorizedTwice",
                    R"([{"request": "chain", "kind": "unauthorized"}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "refused access even with a fresh session (HTTP 401: Invalid Crumb)",
                    {{"chain", 2}, {"cookie", 2}, {"crumb", 2}}},
        FailureCase{"ChartUnauthorizedOnce",
                    R"([{"request": "price", "kind": "unauthorized", "times": 1}])",
                    Operation::price,
                    Outcome::answered,
                    "",
                    {{"price", 2}, {"cookie", 1}, {"crumb", 1}}},
        // 429: one delayed retry with the same session.
        FailureCase{"ThrottledOnce",
                    R"([{"request": "expirations", "kind": "throttle", "times": 1}])",
                    Operation::expirations,
                    Outcome::answered,
                    "",
                    {{"expirations", 2}, {"crumb", 1}}},
        FailureCase{"ThrottledTwice",
                    R"([{"request": "chain", "kind": "throttle", "retry_after": 0}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "Yahoo Finance is throttling requests (HTTP 429)",
                    {{"chain", 2}, {"crumb", 1}}},
        // A crumb that is no crumb is never used.
        FailureCase{"CrumbThrottled",
                    R"([{"request": "crumb", "kind": "throttle"}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "throttling requests",
                    {{"crumb", 2}, {"expirations", 0}}},
        FailureCase{"CrumbEmpty",
                    R"([{"request": "crumb", "kind": "body", "body": ""}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "did not hand out a session key",
                    {{"expirations", 0}}},
        FailureCase{
            "CrumbHtml",
            R"([{"request": "crumb", "kind": "body", "body": "<html><body>Oops</body></html>"}])",
            Operation::chain,
            Outcome::feed_error,
            "did not hand out a session key",
            {{"chain", 0}}},
        FailureCase{"CrumbTooManyRequestsText",
                    R"([{"request": "crumb", "kind": "body", "body": "Too Many Requests"}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "did not hand out a session key",
                    {{"expirations", 0}}},
        FailureCase{
            "CrumbTooLong",
            R"([{"request": "crumb", "kind": "body", "body": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}])",
            Operation::expirations,
            Outcome::feed_error,
            "did not hand out a session key",
            {{"expirations", 0}}},
        FailureCase{"CrumbRefused",
                    R"([{"request": "crumb", "kind": "unauthorized"}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "did not hand out a session key (HTTP 401)",
                    {{"expirations", 0}}},
        // Connections that break off are tried once more.
        FailureCase{"DroppedOnce",
                    R"([{"request": "chain", "kind": "drop", "times": 1}])",
                    Operation::chain,
                    Outcome::answered,
                    "",
                    {{"chain", 2}}},
        FailureCase{"DroppedTwice",
                    R"([{"request": "closes", "kind": "drop"}])",
                    Operation::closes,
                    Outcome::feed_error,
                    "broke off",
                    {{"closes", 2}}},
        FailureCase{"CookiePageServerErrorStillGivesTheCookie",
                    R"([{"request": "cookie", "kind": "error", "status": 502}])",
                    Operation::expirations,
                    Outcome::answered,
                    "",
                    {{"cookie", 1}, {"crumb", 1}, {"expirations", 1}}},
        FailureCase{"CookiePageThrottled",
                    R"([{"request": "cookie", "kind": "throttle"}])",
                    Operation::expirations,
                    Outcome::feed_error,
                    "throttling requests (HTTP 429)",
                    {{"crumb", 0}}},
        // A cookie page that breaks off leaves the consent road to a session.
        FailureCase{"CookiePageDroppedTakesTheConsentRoad",
                    R"([{"request": "cookie", "kind": "drop"}])",
                    Operation::expirations,
                    Outcome::answered,
                    "",
                    {{"cookie", 2}, {"consent", 4}, {"crumb", 1}}},
        // Slow answers: each exchange gets half of the 3 s in all, the operation no more.
        FailureCase{"SlowButInTime",
                    R"([{"request": "chain", "kind": "slow", "delay_ms": 300}])",
                    Operation::chain,
                    Outcome::answered,
                    "",
                    {{"chain", 1}}},
        FailureCase{"SlowOnceIsRetried",
                    R"([{"request": "price", "kind": "slow", "delay_ms": 1700, "times": 1}])",
                    Operation::price,
                    Outcome::answered,
                    "",
                    {{"price", 2}}},
        FailureCase{"SlowAlwaysTimesOut",
                    R"([{"request": "chain", "kind": "slow", "delay_ms": 1700}])",
                    Operation::chain,
                    Outcome::feed_error,
                    "Yahoo Finance did not answer within 3 seconds",
                    {{"chain", 2}}}),
    [](const auto& test) { return std::string(test.param.name); });

// Only the first crumb is spoiled, so the first call fails and the second has to succeed. Both
// feeds come from the same client, which is what gives a wrongly stored crumb the chance to be
// used again.
TEST(YahooRetries, ABadCrumbIsNotKeptForTheNextRequest) {
  LoopbackMarket market(
      scenario_with(R"([{"request": "crumb", "kind": "body", "body": "", "times": 1}])"));
  EXPECT_THROW(market.client->open_feed("NVDA")->fetch_expirations(), FeedError);
  EXPECT_THAT(market.client->open_feed("NVDA")->fetch_expirations(),
              ::testing::ElementsAre(in_days(300)));
  // One request for the empty crumb and one for the good one. A count of 1 would mean that the
  // second call never asked for a new crumb.
  EXPECT_EQ(market.requests("crumb"), 2);
}

TEST(YahooRetries, ThrottlingWaitsForRetryAfter) {
  LoopbackMarket market(scenario_with(
      R"([{"request": "closes", "kind": "throttle", "retry_after": 1, "times": 1}])"));
  // The longest wait must be above the one second the server asks for, or the client would cut the
  // wait short and the time check below would prove nothing. The new client is built after this
  // change so that it gets the setting.
  market.options.max_retry_wait = std::chrono::milliseconds(2000);
  YahooFinanceClient patient(market.options);
  const auto start = Clock::now();
  EXPECT_FALSE(patient.open_feed("NVDA")->fetch_daily_closes("5d").empty());
  // Only a lower bound, so a slow machine cannot break the test. It lies 50 ms under the requested
  // second to leave room for timer rounding.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(950));
}

// The server asks for an hour. The count of 2 shows that the client shortened the wait and still
// retried, rather than giving up because the wait was too long.
TEST(YahooRetries, ALongRetryAfterIsCutToTheLongestWait) {
  LoopbackMarket market(scenario_with(
      R"([{"request": "closes", "kind": "throttle", "retry_after": 3600, "times": 1}])"));
  EXPECT_FALSE(market.client->open_feed("NVDA")->fetch_daily_closes("5d").empty());
  EXPECT_EQ(market.requests("closes"), 2);
}

TEST(YahooRetries, NoOperationOutlastsTheTotalTimeout) {
  LoopbackMarket market(
      scenario_with(R"([{"request": "price", "kind": "slow", "delay_ms": 10000}])"));
  // Far below the server's delay of 10 s, so no attempt can be answered and the 800 ms must cover
  // the first attempt and any retry together.
  market.options.total_timeout = std::chrono::milliseconds(800);
  YahooFinanceClient impatient(market.options);
  const auto start = Clock::now();
  EXPECT_THROW(impatient.open_feed("NVDA")->fetch_last_price(), FeedError);
  // Leaves generous room above 800 ms for a busy machine, yet stays below the 3 s that the table's
  // cases have in all, so the test still notices if the shorter setting is ignored.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

// A connection kept from an earlier request has no connect time of its own: its silence is
// still a slow answer, not a failure to connect.
TEST(YahooRetries, ASlowAnswerOnAReusedConnectionTimesOut) {
  LoopbackMarket market(
      scenario_with(R"([{"request": "chain", "kind": "slow", "delay_ms": 10000}])"));
  // This call succeeds and leaves open connections behind; the chain request below is meant to
  // travel on one of them.
  EXPECT_FALSE(market.client->open_feed("NVDA")->fetch_expirations().empty());
  // Has to be read after the warm-up call and before the chain request, as it is the baseline for
  // the last check.
  const long connections = market.server.stats().connections;
  // Only one exchange fits before this deadline, so no retry on a new connection.
  auto feed = market.client->open_feed_until("NVDA", Clock::now() + std::chrono::milliseconds(700));
  try {
    feed->fetch_calls(in_days(300));
    ADD_FAILURE() << "no failure";
  } catch (const FeedError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Yahoo Finance did not answer within"));
  }
  // An unchanged count proves that the silent request went over a kept connection. Had a new one
  // been opened, the test would pass its message check without covering the case it is named for.
  EXPECT_EQ(market.server.stats().connections, connections);
}

TEST(YahooRetries, AnUnreachableFirstHostFallsBackToTheSecond) {
  LoopbackMarket market(scenario_with("[]"));
  // Nothing listens on this port, so connecting to it fails at once instead of running into a
  // timeout.
  const std::string dead = "http://127.0.0.1:" + std::to_string(unused_port());
  // The order matters: the dead address comes first, so an answer can only arrive if the client
  // moves on to the second.
  market.options.api_base_urls = {dead, market.server.url()};
  YahooFinanceClient client(market.options);
  EXPECT_THAT(client.open_feed("NVDA")->fetch_expirations(), ::testing::ElementsAre(in_days(300)));

  // With both entries dead there is nothing left to fall back to. A second client is built because
  // the first has already found a host that works.
  market.options.api_base_urls = {dead, dead};
  YahooFinanceClient stranded(market.options);
  try {
    stranded.open_feed("NVDA")->fetch_daily_closes("5d");
    ADD_FAILURE() << "no failure";
  } catch (const FeedError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Could not connect to Yahoo Finance"));
  }
}

}  // namespace
}  // namespace leap::testing
