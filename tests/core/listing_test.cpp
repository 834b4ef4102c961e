/*
 * Tests list_leap_expirations_on, which picks one reference call for the LEAP expirations of a
 * symbol. It reads the quote and the expiration list first and then one chain per LEAP expiration,
 * taking the strike nearest the quote. An expiration without a usable reference is skipped, and
 * the result becomes an error when none is left. The tests set up the fake market, then compare
 * the references, the requests made and the warnings logged.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

class ListingTest : public CoreTest {
 protected:
  // Reads the optional references without a check, so a test must assert that they exist before
  // calling this.
  std::vector<std::string> listed_expirations(const LeapResult& result) {
    std::vector<std::string> out;
    for (const auto& r : *result.references) out.push_back(r.expiration);
    return out;
  }
};

// From 152.30 the strike 150 is 2.30 away and 155 is 2.70 away, so 150 wins. The 100-day
// expiration is no LEAP, and the request log shows that its chain is not even read.
TEST_F(ListingTest, ReferenceIsTheStrikeNearestTheQuote) {
  const std::string a = in_days(400);
  const std::string b = in_days(300);
  const std::string c = in_days(500);
  market->set_symbol("ABC", {.last_price = 152.30,
                             .expirations = {in_days(100), a, b, c},
                             .chains = {{a,
                                         {row(145, 9, 9.2), row(150, 6, 6.4, {}, 0.4532),
                                          row(155, 4, 4.2), row(160, 2, 2.2)}},
                                        {b, {row(150, 5, 5.2)}},
                                        {c, {row(155, 3, 3.2)}}}});
  const LeapResult result = list_leap_expirations_on(" abc ", today);
  ASSERT_TRUE(result.references) << result.error;
  EXPECT_EQ(result.symbol, "ABC");
  EXPECT_EQ(result.current_price, 152.3);
  EXPECT_FALSE(result.setup);
  // The dates are 400, 300 and 500 days out and keep that order; unlike get_leap_expirations_on,
  // this call does not sort them.
  EXPECT_EQ(listed_expirations(result), (std::vector<std::string>{a, b, c}));  // listed order
  const LeapReference& first = result.references->front();
  EXPECT_EQ(first.dte, 400);
  EXPECT_EQ(first.strike, 150);
  EXPECT_EQ(first.premium, 6.2);
  EXPECT_EQ(first.bid, 6);
  EXPECT_EQ(first.ask, 6.4);
  EXPECT_EQ(first.implied_vol, 45.3);
  EXPECT_EQ(market->feeds_opened(), 1);
  EXPECT_EQ(market->request_log(),
            (std::vector<std::string>{"ABC last_price", "ABC expirations", "ABC calls " + a,
                                      "ABC calls " + b, "ABC calls " + c}));
}

// Both strikes are 2.50 away from 152.50. Running the same rows in both orders shows that position
// decides, not the lower or higher strike.
TEST_F(ListingTest, EquallyCloseStrikesGoToTheFirstListed) {
  const std::string a = in_days(400);
  for (const auto& [chain, expected] :
       {std::pair{std::vector<ChainRow>{row(150, 1, 1), row(155, 2, 2)}, 150.0},
        std::pair{std::vector<ChainRow>{row(155, 2, 2), row(150, 1, 1)}, 155.0}}) {
    market->set_symbol("ABC", {.last_price = 152.5, .expirations = {a}, .chains = {{a, chain}}});
    EXPECT_EQ(list_leap_expirations_on("ABC", today).references->front().strike, expected);
  }
}

// One good expiration survives three unusable ones. At the unpriced one the nearest strike, 100,
// has no price, and the priced 105 does not replace it: the expiration is dropped.
TEST_F(ListingTest, ExpirationsWithoutAUsableReferenceAreLeftOut) {
  const std::string ok = in_days(300);
  const std::string failing = in_days(400);
  const std::string empty = in_days(500);
  const std::string unpriced = in_days(600);
  market->set_symbol(
      "ABC",
      {.last_price = 100.0,
       .expirations = {failing, ok, empty, unpriced},
       .chains = {{ok, {row(100, 5, 5.2)}}, {unpriced, {row(100, 0, 0, 0), row(105, 3, 3.2)}}},
       .chain_failures = {{failing, Failure{Failure::Kind::feed, "HTTP 502"}}}});
  const LeapResult result = list_leap_expirations_on("abc", today);
  ASSERT_TRUE(result.references);
  EXPECT_EQ(listed_expirations(result), std::vector<std::string>{ok});
  // The failed chain alone is logged; the empty and the unpriced one are left out silently.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: Call chain unavailable for ABC " +
                                                  failing + ": HTTP 502"});
}

// A failing expiration list gives price 0.0 although the quote of 9.0 was read, whereas
// evaluate_leap_on reports the price in that case. Once the list has been read and its dates
// accepted, later errors carry 9.0. In the last case two chains give nothing, but there is one
// warning, because the second is merely empty.
TEST_F(ListingTest, ErrorsCarryThePriceOnlyAfterTheExpirationList) {
  const std::string a = in_days(400);
  struct Case {
    const char* name;
    FakeSymbol data;
    std::string error;
    double price;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"unknown", {}, std::string(TICKER_NOT_FOUND), 0.0, {}},
      {"bad date",
       {.last_price = 9.0, .expirations = {"2027-02-30"}},
       std::string(DATA_UNAVAILABLE),
       0.0,
       {"warning: LEAP expiration lookup unavailable for ABC: the market data lists "
        "'2027-02-30' as an expiration date"}},
      {"negative price",
       {.last_price = -100.0, .closes = {{-100.0}}, .expirations = {a}},
       std::string(DATA_UNAVAILABLE),
       0.0,
       {"warning: LEAP expiration lookup unavailable for ABC: the market data gives no price "
        "above zero"}},
      {"expiration list fails",
       {.last_price = 9.0, .expirations_failure = Failure{Failure::Kind::feed, "offline"}},
       std::string(DATA_UNAVAILABLE),
       0.0,
       {"warning: LEAP expiration lookup unavailable for ABC: offline"}},
      {"no LEAP",
       {.last_price = 9.0, .expirations = {in_days(30), in_days(269), in_days(269)}},
       "No LEAP-length options currently listed for $ABC. Longest available: " + in_days(269) +
           " (269 DTE).",
       9.0,
       {}},
      {"nothing in the future",
       {.last_price = 9.0, .expirations = {in_days(0), in_days(-10)}},
       "No future options are currently listed for $ABC.",
       9.0,
       {}},
      {"every chain fails or is empty",
       {.last_price = 9.0,
        .expirations = {a, in_days(500)},
        .chain_failures = {{a, Failure{Failure::Kind::not_found, "none"}}}},
       std::string(DATA_UNAVAILABLE),
       9.0,
       {"warning: Call chain unavailable for ABC " + a + ": none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    market->set_symbol("ABC", c.data);
    const LeapResult result = list_leap_expirations_on("abc", today);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.current_price, c.price);
    EXPECT_FALSE(result.references);
    EXPECT_FALSE(result.setup);
    EXPECT_EQ(capture.lines(), c.warnings);
  }
}

}  // namespace
}  // namespace leap::testing
