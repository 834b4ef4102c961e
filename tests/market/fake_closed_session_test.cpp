// The local market-data server outside the session: answers shaped like the service's after the
// close, and read by the client as the core will meet them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "leap_common/dates.hpp"
#include "market_answers.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// A Wednesday; the chain expires 400 days later.
constexpr Date kToday{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{22}};
constexpr double kSpot = 245.5;
constexpr double kModelVolatility = 0.32;

fake_market::SymbolScenario symbol_in(const std::string& session) {
  return fake_market::parse_scenario(R"({"symbols": {"AMZN": {"price": 245.5, "closes": [245.5],
      "expirations": [400], "chain_model": {"strikes": [150, 350, 5], "iv": 0.32},
      "session": ")" + session + R"("}}})")
      .symbols.at("AMZN");
}

std::string answer_in(const std::string& session) {
  const Date expiry = add_days(kToday, 400);
  return fake_market::options_answer("AMZN", symbol_in(session), fake_market::utc_midnight(expiry),
                                     kToday);
}

const json& calls_of(const json& answer) {
  return answer["optionChain"]["result"][0]["options"][0]["calls"];
}

// The service's placeholders, by how far above the money the strike is (below it: in the money).
double expected_placeholder(double strike) {
  if (strike < kSpot) return 1.0000000000000003e-05;
  const double above = strike / kSpot - 1;
  if (above < 0.05) return 0.500005;
  if (above < 0.10) return 0.250007;
  if (above < 0.20) return 0.125009;
  if (above < 0.30) return 0.062509;
  return std::numeric_limits<double>::quiet_NaN();  // far from the money: checked by range
}

TEST(FakeClosedSession, MostRowsLoseTheirQuoteAndShowAnOldTradeAndAPlaceholder) {
  const std::string text = answer_in("closed");
  // The service writes the in-the-money placeholder with all its digits.
  EXPECT_THAT(text, HasSubstr("\"impliedVolatility\":1.0000000000000003e-05"));
  const json answer = json::parse(text);
  EXPECT_EQ(answer["optionChain"]["result"][0]["quote"]["marketState"], "CLOSED");
  const json open = json::parse(answer_in("open"));

  const json& calls = calls_of(answer);
  ASSERT_EQ(calls.size(), 41u);  // 150 to 350 by 5
  const std::int64_t today_midnight = fake_market::utc_midnight(kToday);
  std::set<std::int64_t> trade_days;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const json& row = calls[i];
    const double strike = row["strike"].get<double>();
    SCOPED_TRACE(strike);
    if (i % 7 == 0) {
      // The few rows that keep a quote are the open session's rows.
      EXPECT_EQ(row, calls_of(open)[i]);
      continue;
    }
    EXPECT_EQ(row["bid"], 0);
    EXPECT_EQ(row["ask"], 0);
    const double volatility = row["impliedVolatility"].get<double>();
    if (std::isnan(expected_placeholder(strike))) {
      EXPECT_GE(volatility, 5.0);
      EXPECT_LE(volatility, 20.0);
    } else {
      EXPECT_EQ(volatility, expected_placeholder(strike));
    }
    // Traded at 20:00 UTC of a weekday 1 to 20 days back (a weekend moves it to the Friday).
    const std::int64_t traded = row["lastTradeDate"].get<std::int64_t>();
    EXPECT_EQ((traded - 20 * 3600) % 86400, 0);
    const std::int64_t days_back = (today_midnight - (traded - 20 * 3600)) / 86400;
    EXPECT_GE(days_back, 1);
    EXPECT_LE(days_back, 22);
    const std::chrono::sys_days day{std::chrono::days{(traded - 20 * 3600) / 86400}};
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    EXPECT_NE(weekday, 0u);
    EXPECT_NE(weekday, 6u);
    trade_days.insert(days_back);
    // A price of that day: not today's, yet near it, and never nothing.
    const double last = row["lastPrice"].get<double>();
    const double today_value = calls_of(open)[i]["lastPrice"].get<double>();
    EXPECT_GT(last, 0.0);
    EXPECT_NE(last, today_value);
    EXPECT_NEAR(last, today_value, 0.25 * today_value + 0.5);
    // Nothing else of the row changes.
    json rest = row;
    json open_rest = calls_of(open)[i];
    for (const char* key : {"bid", "ask", "lastPrice", "lastTradeDate", "impliedVolatility"}) {
      rest.erase(key);
      open_rest.erase(key);
    }
    EXPECT_EQ(rest, open_rest);
  }
  EXPECT_GE(trade_days.size(), 10u);  // the age varies by row
}

TEST(FakeClosedSession, AnOpenSessionIsTheDefaultAndSaysNothingOfTheMarket) {
  const auto plain = fake_market::parse_scenario(R"({"symbols": {"AMZN": {"price": 245.5,
      "closes": [245.5], "expirations": [400], "chain_model": {"strikes": [150, 350, 5],
      "iv": 0.32}}}})")
                         .symbols.at("AMZN");
  const Date expiry = add_days(kToday, 400);
  const std::string text =
      fake_market::options_answer("AMZN", plain, fake_market::utc_midnight(expiry), kToday);
  EXPECT_EQ(text, answer_in("open"));
  EXPECT_THAT(text, Not(HasSubstr("marketState")));
  const json answer = json::parse(text);
  for (const json& row : calls_of(answer)) {
    EXPECT_GT(row["bid"].get<double>(), 0.0);
    EXPECT_EQ(row["impliedVolatility"].get<double>(), kModelVolatility);
  }
  EXPECT_THROW(symbol_in("weekend"), std::runtime_error);
}

TEST(FakeClosedSession, TheEntryPointsMeetTheClosedMarketThroughTheClient) {
  LoopbackMarket market(R"({"symbols": {"AMZN": {"price": 245.5, "closes": [245.5],
      "expirations": [400], "chain_model": {"strikes": [150, 350, 5], "iv": 0.32},
      "session": "closed"}}})");
  InstalledClient installed(market.client);
  const std::string expiry = format_iso_date(add_days(today_local(), 400));

  const auto choices = get_call_choices("AMZN", expiry);
  ASSERT_EQ(choices.message, "");
  EXPECT_EQ(choices.market_state, "CLOSED");
  ASSERT_EQ(choices.choices.size(), 41u);
  EXPECT_GT(choices.choices[0].bid, 0.0);  // 150, the first strike, keeps its quote
  EXPECT_EQ(choices.choices[1].bid, 0.0);
  EXPECT_EQ(choices.choices[1].implied_vol, 0.0);  // 1e-05 is 0.0 % to one decimal

  const auto evaluated = evaluate_leap("AMZN", 250, expiry);
  ASSERT_TRUE(evaluated.setup) << evaluated.error;
  EXPECT_EQ(evaluated.market_state, "CLOSED");
  ASSERT_TRUE(evaluated.setup->last_trade_time);
  const auto trade_days_back =
      (fake_market::utc_midnight(today_local()) - *evaluated.setup->last_trade_time) / 86400;
  EXPECT_GE(trade_days_back, 0);
  EXPECT_LE(trade_days_back, 22);
  EXPECT_EQ(evaluated.setup->implied_vol, 50.0);  // the placeholder just above the money

  const auto listing = list_leap_expirations("AMZN");
  ASSERT_TRUE(listing.references) << listing.error;
  EXPECT_EQ(listing.market_state, "CLOSED");
  EXPECT_EQ(compare_leaps("AMZN").market_state, "CLOSED");
}

}  // namespace
}  // namespace leap::testing
