// What YahooFinanceClient reads from answers in the service's shapes, its quirks included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <leap/leap.hpp>
#include <optional>
#include <string>
#include <vector>

#include "leap_common/dates.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

// Scenarios give expirations as days from today; this turns the same number into the ISO date that
// the feed reports, so 300 in a scenario is in_days(300) in an expectation.
std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

// Keeps an absent close as nullopt instead of skipping it, so a bar without a close would show up
// in the comparison.
std::vector<std::optional<double>> closes_of(const std::vector<DailyBar>& bars) {
  std::vector<std::optional<double>> closes;
  for (const auto& bar : bars) closes.push_back(bar.close);
  return closes;
}

TEST(YahooReading, ReadsEveryOperationInTheServicesOrder) {
  // The expirations are out of order and name 300 twice, and the strikes run 160, 150, 155, so any
  // sorting or merging in the client would show. The second row lacks the last price, volatility,
  // open interest and volume, the third lacks bid and ask, and its currency is a key that ChainRow
  // is not checked for.
  LoopbackMarket market(R"({"symbols": {"NVDA": {
      "price": 140.25,
      "closes": [135.5, 137.0, 139.0, 140.25],
      "expirations": [400, 30, 300, 300],
      "chains": {"300": [
        {"strike": 160, "bid": 20.1, "ask": 20.9, "lastPrice": 20.5, "impliedVolatility": 0.45,
         "openInterest": 1520, "volume": 31},
        {"strike": 150, "bid": 25.0, "ask": 25.8},
        {"strike": 155, "lastPrice": 22.2, "impliedVolatility": 0.44, "currency": "USD"}]}}}})");
  auto feed = market.client->open_feed("NVDA");

  EXPECT_THAT(feed->fetch_last_price(), Optional(140.25));
  EXPECT_THAT(closes_of(feed->fetch_daily_closes("5d")),
              ElementsAre(Optional(135.5), Optional(137.0), Optional(139.0), Optional(140.25)));
  // Listed order and duplicates are kept; sorting is the core's business.
  EXPECT_THAT(feed->fetch_expirations(),
              ElementsAre(in_days(400), in_days(30), in_days(300), in_days(300)));

  const auto calls = feed->fetch_calls(in_days(300));
  // ASSERT, not EXPECT: the lines below index the rows, and a shorter vector would be read past
  // its end.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_THAT(calls[0].strike, Optional(160.0));
  EXPECT_THAT(calls[0].bid, Optional(20.1));
  EXPECT_THAT(calls[0].ask, Optional(20.9));
  EXPECT_THAT(calls[0].last_price, Optional(20.5));
  EXPECT_THAT(calls[0].implied_volatility, Optional(0.45));
  EXPECT_THAT(calls[0].open_interest, Optional(1520.0));
  EXPECT_THAT(calls[0].volume, Optional(31.0));
  EXPECT_THAT(calls[1].strike, Optional(150.0));
  EXPECT_EQ(calls[1].open_interest, std::nullopt);
  EXPECT_EQ(calls[1].volume, std::nullopt);
  EXPECT_EQ(calls[1].last_price, std::nullopt);
  EXPECT_EQ(calls[1].implied_volatility, std::nullopt);
  EXPECT_EQ(calls[2].bid, std::nullopt);
  EXPECT_EQ(calls[2].ask, std::nullopt);
  EXPECT_THAT(calls[2].last_price, Optional(22.2));

  // Every answer came compressed, as the service sends them to browsers.
  const auto stats = market.server.stats();
  EXPECT_EQ(stats.accepting_gzip, stats.requests);
}

TEST(YahooReading, NullClosesAreNoBarsButTheLastPriceStands) {
  // Before the open the newest bar has no close yet; the service still names the last price.
  LoopbackMarket market(R"({"symbols": {"NVDA": {
      "price": 139.5, "closes": [135.5, null, 139.0, 139.0, null]}}})");
  auto feed = market.client->open_feed("NVDA");
  EXPECT_THAT(closes_of(feed->fetch_daily_closes("5d")),
              ElementsAre(Optional(135.5), Optional(139.0), Optional(139.0)));
  EXPECT_THAT(feed->fetch_last_price(), Optional(139.5));
}

TEST(YahooReading, AChartWithoutBarsGivesNoBarsAndNoPrice) {
  // The core reads no bars as an unknown symbol, so a price in the meta data is not offered.
  LoopbackMarket market(R"({"symbols": {"GONE": {"price": 12.0, "closes": []}}})");
  auto feed = market.client->open_feed("GONE");
  EXPECT_THAT(feed->fetch_daily_closes("5d"), IsEmpty());
  // A chart that exists but is empty gives nullopt, unlike the unknown symbol of the next test,
  // whose chart throws NotFoundError.
  EXPECT_EQ(feed->fetch_last_price(), std::nullopt);
}

TEST(YahooReading, AnUnknownSymbolIsNotFoundOnTheChartAndHasNoOptions) {
  LoopbackMarket market(R"({"symbols": {}})");
  auto feed = market.client->open_feed("NOPE");
  EXPECT_THROW(feed->fetch_daily_closes("5d"), NotFoundError);
  EXPECT_THROW(feed->fetch_last_price(), NotFoundError);
  // The same unknown symbol does not throw here: for options, the feed reports an empty list. A
  // caller that must tell an unknown symbol from one without options has to ask for the chart.
  EXPECT_THAT(feed->fetch_expirations(), IsEmpty());
}

TEST(YahooReading, AnEmptySymbolIsNotFoundWithoutAsking) {
  LoopbackMarket market(R"({"symbols": {}})");
  auto feed = market.client->open_feed("");
  EXPECT_THROW(feed->fetch_daily_closes("5d"), NotFoundError);
  EXPECT_THROW(feed->fetch_expirations(), NotFoundError);
  // Counts requests of any kind, so the empty symbol must be caught before the client contacts the
  // server at all.
  EXPECT_EQ(market.server.stats().requests, 0);
}

TEST(YahooReading, EmptyChainsAndUnlistedDatesGiveNoRows) {
  // Day 300 is listed with an empty chain and day 301 is not listed. Both give an empty vector and
  // no exception, so a caller cannot tell the two apart by the rows.
  LoopbackMarket market(R"({"symbols": {"NVDA": {"price": 1, "closes": [1],
      "expirations": [300], "chains": {"300": []}}}})");
  auto feed = market.client->open_feed("NVDA");
  EXPECT_THAT(feed->fetch_calls(in_days(300)), IsEmpty());
  EXPECT_THAT(feed->fetch_calls(in_days(301)), IsEmpty());
}

TEST(YahooReading, AnExpirationThatIsNoDateIsNotAskedFor) {
  LoopbackMarket market(R"({"symbols": {"NVDA": {"price": 1, "closes": [1]}}})");
  auto feed = market.client->open_feed("NVDA");
  // This text has the form of a date, but February 2027 ends on the 28th. Checking the pattern
  // alone would let it through; the day must exist in the calendar.
  EXPECT_THROW(feed->fetch_calls("2027-02-30"), NotFoundError);
  EXPECT_THROW(feed->fetch_calls("next year"), NotFoundError);
  EXPECT_EQ(market.server.stats().requests, 0);
}

// Answers the next chain request with `body` instead of the scenario's chain.
std::string chain_answered_with(const std::string& body) {
  // The body is held as a string, so it may have shapes that the scenario's own chains could not
  // express. In these initializer lists, pairs that begin with a string become an object, and the
  // extra braces around the fault make an array holding one object.
  nlohmann::json scenario = {
      {"symbols",
       {{"NVDA",
         {{"price", 1},
          {"closes", {1}},
          {"expirations", {300}},
          {"faults", {{{"request", "chain"}, {"kind", "body"}, {"body", body}}}}}}}}};
  return scenario.dump();
}

TEST(YahooReading, ValuesThatAreNotNumbersReadAsAbsent) {
  // Covers a string, null, an object, a boolean and an array where a number belongs. None is
  // converted: "1.20" does not become 1.2, nor true 1.0. One bad field leaves the rest of its row
  // readable.
  LoopbackMarket market(chain_answered_with(
      R"({"optionChain":{"result":[{"options":[{"calls":[
          {"strike":150,"bid":"1.20","ask":null,"lastPrice":{"raw":1.2},"impliedVolatility":true,
           "openInterest":"340","volume":[12]},
          "not a row",
          {"bid":2.5}]}]}],"error":null}})"));
  const auto calls = market.client->open_feed("NVDA")->fetch_calls(in_days(300));
  // Three entries give two rows: the text is skipped, while the object without a strike is kept,
  // with strike absent, for the core to judge.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0].strike, Optional(150.0));
  EXPECT_EQ(calls[0].bid, std::nullopt);
  EXPECT_EQ(calls[0].ask, std::nullopt);
  EXPECT_EQ(calls[0].last_price, std::nullopt);
  EXPECT_EQ(calls[0].implied_volatility, std::nullopt);
  EXPECT_EQ(calls[0].open_interest, std::nullopt);
  EXPECT_EQ(calls[0].volume, std::nullopt);
  EXPECT_EQ(calls[1].strike, std::nullopt);
  EXPECT_THAT(calls[1].bid, Optional(2.5));
}

TEST(YahooReading, AChainWithPutsOnlyHasNoCalls) {
  // The calls key is missing altogether, which reads like an empty list and is not an error.
  LoopbackMarket market(chain_answered_with(
      R"({"optionChain":{"result":[{"options":[{"puts":[{"strike":150}]}]}],"error":null}})"));
  EXPECT_THAT(market.client->open_feed("NVDA")->fetch_calls(in_days(300)), IsEmpty());
}

TEST(YahooReading, QuotesOutsideMarketHoursReachTheCoreAsTheyCame) {
  // Zero bids and asks, stale last prices and the service's volatility artefacts are data, not
  // absent values: the core decides what to make of them.
  LoopbackMarket market(R"({"symbols": {"NVDA": {"price": 140.25, "closes": [140.25],
      "expirations": [300], "chains": {"300": [
        {"strike": 150, "bid": 0, "ask": 0, "lastPrice": 12.34, "impliedVolatility": 1e-05},
        {"strike": 400, "bid": 0, "ask": 0.05, "impliedVolatility": 5.2},
        {"strike": 145, "bid": 0, "ask": 0, "lastPrice": 0, "impliedVolatility": 0.500005}]}}}})");
  // Makes this client the one that get_call_choices uses. It is declared after the market and so
  // is destroyed before it.
  InstalledClient installed(market.client);
  const auto answer = get_call_choices("NVDA", in_days(300));
  ASSERT_EQ(answer.message, "");
  // Three rows give two choices: strike 145 has zero for bid, ask and last price, so it has no
  // premium to offer.
  ASSERT_EQ(answer.choices.size(), 2u);
  EXPECT_EQ(answer.choices[0].strike, 150);
  // With bid and ask both zero, the premium is the last price. The bid is still reported as 0.0,
  // and the volatility of 1e-05 comes out as 0.0.
  EXPECT_EQ(answer.choices[0].premium, 12.34);
  EXPECT_EQ(answer.choices[0].bid, 0.0);
  EXPECT_EQ(answer.choices[0].implied_vol, 0.0);
  EXPECT_EQ(answer.choices[1].strike, 400);
  // With a bid of zero and an ask of 0.05, the premium is the ask and not the middle, 0.025.
  // Volatility is given in percent here, so 5.2 becomes 520.0.
  EXPECT_EQ(answer.choices[1].premium, 0.05);
  EXPECT_EQ(answer.choices[1].implied_vol, 520.0);
}

TEST(YahooReading, SymbolsAndCrumbsAreEscapedInTheUrl) {
  // The server refuses raw characters that a URL may not hold, and reads a raw "+" as a space.
  LoopbackMarket market(R"({"crumb": "ab+c/d.Ef12", "symbols": {
      "^GSPC": {"price": 6000.5, "closes": [6000.5], "expirations": [300]},
      "BRK.B": {"price": 480.1, "closes": [480.1]},
      "EURUSD=X": {"price": 1.04, "closes": [1.04]}}})");
  EXPECT_THAT(market.client->open_feed("^GSPC")->fetch_last_price(), Optional(6000.5));
  EXPECT_THAT(market.client->open_feed("BRK.B")->fetch_last_price(), Optional(480.1));
  EXPECT_THAT(market.client->open_feed("EURUSD=X")->fetch_last_price(), Optional(1.04));
  EXPECT_THAT(market.client->open_feed("^GSPC")->fetch_expirations(), ElementsAre(in_days(300)));
}

TEST(YahooReading, ALastTradeDateIsEpochSecondsOrAbsent) {
  // The strikes number the rows from 1 to 10 in the order of the expected values below. Zero is a
  // real time and is kept, while -1 is absent. The last value is the first second of the year
  // 10000 in UTC, one past the largest accepted.
  LoopbackMarket market(chain_answered_with(
      R"({"optionChain":{"result":[{"options":[{"calls":[
          {"strike":1,"lastTradeDate":1737487202},
          {"strike":2,"lastTradeDate":1737487202.75},
          {"strike":3,"lastTradeDate":0},
          {"strike":4},
          {"strike":5,"lastTradeDate":null},
          {"strike":6,"lastTradeDate":"1737487202"},
          {"strike":7,"lastTradeDate":-1},
          {"strike":8,"lastTradeDate":true},
          {"strike":9,"lastTradeDate":{"raw":1737487202}},
          {"strike":10,"lastTradeDate":253402300800}]}]}],"error":null}})"));
  const auto calls = market.client->open_feed("NVDA")->fetch_calls(in_days(300));
  std::vector<std::optional<double>> read;
  for (const auto& call : calls) read.push_back(call.last_trade_date);
  // A fraction of a second is the core's to judge; beyond year 9999 is no time of the service.
  EXPECT_THAT(read, ElementsAre(Optional(1737487202.0), Optional(1737487202.75), Optional(0.0),
                                std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, std::nullopt, std::nullopt));
}

TEST(YahooReading, TheMarketStateIsTheLatestOptionsAnswers) {
  // The quote is spliced into the answer as raw JSON, so a case can hold a wrong type or, as the
  // last one does, a text where the object belongs.
  struct Case {
    std::string quote;  // the answer's quote object
    std::optional<std::string> state;
  };
  const std::vector<Case> cases = {
      {R"({"marketState":"REGULAR"})", "REGULAR"},
      {R"({"marketState":"PRE","regularMarketPrice":245.5})", "PRE"},
      {R"({"marketState":"POST"})", "POST"},
      {R"({"marketState":"PREPRE"})", "PREPRE"},
      {R"({"marketState":"POSTPOST"})", "POSTPOST"},
      {R"({"marketState":"CLOSED"})", "CLOSED"},
      {R"({"marketState":"Holiday"})", "Holiday"},  // a word the service may add: as given
      {R"({"marketState":""})", std::nullopt},
      {R"({"marketState":"CLOSED NOW"})", std::nullopt},
      {R"({"marketState":"CLOSED\u0000"})", std::nullopt},
      {R"({"marketState":"CL\u00d6SED"})", std::nullopt},
      {R"({"marketState":"ABCDEFGHIJKLMNOPQ"})", std::nullopt},  // longer than any state
      {R"({"marketState":3})", std::nullopt},
      {R"({"marketState":null})", std::nullopt},
      {R"({"regularMarketPrice":245.5})", std::nullopt},
      {R"("CLOSED")", std::nullopt},
  };
  for (const auto& [quote, state] : cases) {
    SCOPED_TRACE(quote);
    LoopbackMarket market(chain_answered_with(R"({"optionChain":{"result":[{"quote":)" + quote +
                                              R"(,"options":[{"calls":[{"strike":150}]}]}],
                                                  "error":null}})"));
    auto feed = market.client->open_feed("NVDA");
    EXPECT_EQ(feed->market_state(), std::nullopt);  // nothing read yet
    // This fetch is what sets the state. The row must arrive in each case, so a bad quote costs
    // the state but not the chain.
    ASSERT_EQ(feed->fetch_calls(in_days(300)).size(), 1u);
    EXPECT_EQ(feed->market_state(), state);
    // A sibling asks as this feed would, and knows what it knew.
    EXPECT_EQ(feed->open_sibling()->market_state(), state);
  }
}

TEST(YahooReading, AnOptionsAnswerWithoutAStateForgetsTheLastOne) {
  // The fault applies once, so fetch_calls gets the CLOSED body and the later fetch_expirations
  // gets the scenario's ordinary answer. Without the limit of one, the fault could answer again
  // and the state would never be seen to go away.
  nlohmann::json scenario = {
      {"symbols",
       {{"NVDA",
         {{"price", 1},
          {"closes", {1}},
          {"expirations", {300}},
          {"faults",
           {{{"request", "chain"},
             {"kind", "body"},
             {"times", 1},
             {"body", R"({"optionChain":{"result":[{"quote":{"marketState":"CLOSED"}}],
                          "error":null}})"}}}}}}}}};
  LoopbackMarket market(scenario.dump());
  auto feed = market.client->open_feed("NVDA");
  feed->fetch_calls(in_days(300));
  EXPECT_EQ(feed->market_state(), "CLOSED");
  feed->fetch_expirations();  // the scenario's own answer says nothing of the market
  // The state follows the newest options answer, whether it was read for a chain or for the
  // expirations. Keeping the old word would report a closed market on the strength of an answer
  // that no longer says so.
  EXPECT_EQ(feed->market_state(), std::nullopt);
}

// Expirations are midnight UTC; a client that used the local calendar would be a day off west
// of Greenwich, and ask for the wrong epoch.
class YahooUtcDates : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The value is copied because the pointer from getenv need not survive the setenv that
    // follows.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", GetParam(), 1);
    // The C library keeps its own copy of the zone, so tzset makes it read TZ again; TearDown
    // needs the same after restoring it.
    tzset();
  }
  void TearDown() override {
    // TZ belongs to the whole process, so later tests would inherit a changed one. A variable that
    // was unset is removed again, because an empty TZ does not mean the same as none.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_P(YahooUtcDates, ExpirationsAreUtcDatesAndChainsAreAskedByThem) {
  // Each strike names its own chain, and 300 and 301 are neighbouring days, so being one day off
  // would return strike 300 where 301 is expected.
  LoopbackMarket market(R"({"symbols": {"NVDA": {"price": 1, "closes": [1],
      "expirations": [300, 301, "2031-01-17"],
      "chains": {"300": [{"strike": 300}], "301": [{"strike": 301}],
                 "2031-01-17": [{"strike": 2031}]}}}})");
  auto feed = market.client->open_feed("NVDA");
  EXPECT_THAT(feed->fetch_expirations(), ElementsAre(in_days(300), in_days(301), "2031-01-17"));
  EXPECT_THAT(feed->fetch_calls(in_days(301)),
              ElementsAre(::testing::Field(&ChainRow::strike, Optional(301.0))));
  // A date the feed has not listed yet is asked for by its own midnight UTC.
  auto fresh = market.client->open_feed("NVDA");
  // Nothing was listed on this feed, so the epoch must be worked out from the text. Midnight UTC
  // on 2031-01-17 is 16:00 on the 16th in Los Angeles, and taking local midnight instead would ask
  // for an epoch eight hours late.
  EXPECT_THAT(fresh->fetch_calls("2031-01-17"),
              ElementsAre(::testing::Field(&ChainRow::strike, Optional(2031.0))));
}

// The zones lie on both sides of UTC. Kiritimati is 14 hours ahead, so its midnight falls at 10:00
// UTC of the day before, the opposite error to that of Los Angeles; UTC itself is the case where
// both calendars agree.
INSTANTIATE_TEST_SUITE_P(TimeZones, YahooUtcDates,
                         ::testing::Values("America/Los_Angeles", "UTC", "Asia/Tokyo",
                                           "Pacific/Kiritimati"));

}  // namespace
}  // namespace leap::testing
