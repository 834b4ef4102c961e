// When each call last traded and what the service said of the market reach every record and
// answer the entry points make.
#include <gtest/gtest.h>

#include <cstdint>
#include <leap/analysis.hpp>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core_fixture.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

// 2025-01-21 19:20:02 UTC, the last trade of a row the service served.
constexpr double kLastTrade = 1737487202;

// Each test fills the fixture's market with the symbol ABC and reads it back through the entry
// points. The calls made by traded_at differ in strike and trade time alone, so a wrong time
// cannot come from a difference in price.
class QuoteTimesTest : public CoreTest {
 protected:
  const std::string expiry = in_days(400);

  static ChainRow traded_at(double strike, std::optional<double> time) {
    // The bid and ask make the row priceable, so a call without a trade time still gets its
    // record.
    ChainRow traded = row(strike, 9.0, 9.4, 9.1, 0.3);
    traded.last_trade_date = time;
    return traded;
  }

  // One LEAP and one nearer expiration; every options answer says `state`.
  void list(std::vector<ChainRow> chain, std::optional<std::string> state) {
    // The 30-day expiration is listed but given no chain, which the test of failing answers relies
    // on. Calling this again sets ABC anew, as the loop over the states does.
    market->set_symbol("ABC", {.last_price = 100.0,
                               .expirations = {in_days(30), expiry},
                               .chains = {{expiry, std::move(chain)}},
                               .market_state = std::move(state)});
  }
};

TEST_F(QuoteTimesTest, OnlyAWholeNumberOfSecondsSinceNineteenSeventyIsATradeTime) {
  struct Case {
    std::optional<double> listed;
    std::optional<std::int64_t> read;
  };
  // The range runs from 0 to 253402300799 with both ends included; one second more is refused. A
  // fraction is refused too, not cut off: 1737487202.5 gives no time.
  const std::vector<Case> cases = {
      {kLastTrade, 1737487202},
      {0.0, 0},
      {253402300799.0, 253402300799},  // the last second of year 9999
      {std::nullopt, std::nullopt},
      {kLastTrade + 0.5, std::nullopt},
      {-1.0, std::nullopt},
      {253402300800.0, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  std::vector<ChainRow> chain;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The strike numbers the case, from 60 for case 0 to 68 for case 8, so the strike check below
    // shows that each time was read from its own row.
    chain.push_back(traded_at(60.0 + static_cast<double>(i), cases[i].listed));
  }
  list(chain, std::nullopt);

  const auto answer = get_call_choices("ABC", expiry);
  ASSERT_EQ(answer.message, "");
  // A short answer would make the indexing below run past its end, so a wrong count stops the test
  // here.
  ASSERT_EQ(answer.choices.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answer.choices[i].strike, 60.0 + static_cast<double>(i));
    EXPECT_EQ(answer.choices[i].last_trade_time, cases[i].read);
  }
}

TEST_F(QuoteTimesTest, EveryRecordOfACallCarriesItsOwnLastTrade) {
  // The reference (nearest 100) and the chosen call traded at different times; 105 never did.
  list(
      {traded_at(95, kLastTrade - 86400), traded_at(100, kLastTrade), traded_at(105, std::nullopt)},
      std::nullopt);

  const auto evaluated = evaluate_leap_on("ABC", 95, expiry, 1, today);
  ASSERT_TRUE(evaluated.setup) << evaluated.error;
  // This is kLastTrade less the 86,400 seconds of a day. Had the reference call's time been used
  // by mistake, it would be 1737487202.
  EXPECT_EQ(evaluated.setup->last_trade_time, 1737400802);
  const auto untraded = evaluate_leap_on("ABC", 105, expiry, 1, today);
  // A call that never traded still has a setup, because its bid and ask price it; only the time is
  // missing.
  ASSERT_TRUE(untraded.setup) << untraded.error;
  EXPECT_EQ(untraded.setup->last_trade_time, std::nullopt);

  const auto listing = list_leap_expirations_on("ABC", today);
  ASSERT_TRUE(listing.references) << listing.error;
  ASSERT_EQ(listing.references->size(), 1u);
  // The stock is at 100, so the reference is the 100 call and carries that call's time, not the
  // 95's.
  EXPECT_EQ(listing.references->front().strike, 100);
  EXPECT_EQ(listing.references->front().last_trade_time, 1737487202);

  const auto comparison = compare_leaps_on("ABC", {}, today);
  // The rows are expected in the order of the strikes, 95, 100 and 105, and the 105 stays in
  // though it has no trade time.
  ASSERT_EQ(comparison.rows.size(), 3u) << comparison.message;
  EXPECT_EQ(comparison.rows[0].last_trade_time, 1737400802);
  EXPECT_EQ(comparison.rows[1].last_trade_time, 1737487202);
  EXPECT_EQ(comparison.rows[2].last_trade_time, std::nullopt);
}

TEST_F(QuoteTimesTest, EveryEntryPointSaysWhatTheServiceSaidOfTheMarket) {
  // A state is passed on word for word, and an absent one stays absent instead of turning into an
  // empty string.
  const std::vector<std::optional<std::string>> states = {"CLOSED", "POSTPOST", std::nullopt};
  for (const auto& state : states) {
    SCOPED_TRACE(state.value_or("(none)"));
    list({traded_at(100, kLastTrade)}, state);

    const auto evaluated = evaluate_leap_on("ABC", 100, expiry, 1, today);
    // Success is asserted first in each block, so the state compared belongs to a complete answer;
    // failing answers have a test of their own.
    ASSERT_TRUE(evaluated.setup) << evaluated.error;
    EXPECT_EQ(evaluated.market_state, state);
    const auto listing = list_leap_expirations_on("ABC", today);
    ASSERT_TRUE(listing.references) << listing.error;
    EXPECT_EQ(listing.market_state, state);
    const auto expirations = get_leap_expirations_on("ABC", today);
    ASSERT_EQ(expirations.message, "");
    EXPECT_EQ(expirations.market_state, state);
    const auto choices = get_call_choices("ABC", expiry);
    ASSERT_EQ(choices.message, "");
    EXPECT_EQ(choices.market_state, state);
    const auto comparison = compare_leaps_on("ABC", {}, today);
    ASSERT_EQ(comparison.message, "");
    EXPECT_EQ(comparison.market_state, state);
  }
}

TEST_F(QuoteTimesTest, AnswersThatFailAfterAnOptionsAnswerStillSayTheState) {
  // The 110 row is listed with zeros for its prices: it is found, but it cannot be priced.
  list({traded_at(100, kLastTrade), row(110, 0, 0, 0)}, "CLOSED");
  // The chain has no 120 row, so the evaluation fails only once the chain has been read, and the
  // state is known by then.
  const auto not_listed = evaluate_leap_on("ABC", 120, expiry, 1, today);
  EXPECT_NE(not_listed.error, "");
  EXPECT_EQ(not_listed.market_state, "CLOSED");
  const auto unpriced = evaluate_leap_on("ABC", 110, expiry, 1, today);
  EXPECT_EQ(unpriced.error, DATA_UNAVAILABLE);
  EXPECT_EQ(unpriced.market_state, "CLOSED");
  // An expiration 31 days out is not on the list, which has 30 and 400. The answer that shows this
  // already told the state.
  const auto no_leap = evaluate_leap_on("ABC", 100, in_days(31), 1, today);
  EXPECT_NE(no_leap.error, "");
  EXPECT_EQ(no_leap.market_state, "CLOSED");
  // This expiration is listed but has no rows: the caller gets a message and, with it, the state.
  const auto empty_chain = get_call_choices("ABC", in_days(30));
  EXPECT_NE(empty_chain.message, "");
  EXPECT_EQ(empty_chain.market_state, "CLOSED");

  // An unknown symbol: no options answer was read, so there is no state to tell.
  const auto unknown = evaluate_leap_on("XYZ", 100, expiry, 1, today);
  EXPECT_EQ(unknown.error, TICKER_NOT_FOUND);
  EXPECT_EQ(unknown.market_state, std::nullopt);
}

TEST_F(QuoteTimesTest, TheLatestAnswerSaysTheState) {
  // The session opens between the expiration list and the chain.
  const std::string later = in_days(700);
  const std::string latest = in_days(900);
  // The symbol's own state is PRE, and two of the chains answer with a state of their own, one of
  // them with none at all.
  market->set_symbol("ABC", {.last_price = 100.0,
                             .expirations = {expiry, later, latest},
                             .chains = {{expiry, {traded_at(100, kLastTrade)}},
                                        {later, {traded_at(100, kLastTrade)}},
                                        {latest, {traded_at(100, kLastTrade)}}},
                             .market_state = "PRE",
                             .chain_market_states = {{later, "REGULAR"}, {latest, std::nullopt}}});
  EXPECT_EQ(evaluate_leap_on("ABC", 100, later, 1, today).market_state, "REGULAR");
  // The chain is read after the expiration list, so its missing state replaces the PRE of the list
  // instead of leaving it in place.
  EXPECT_EQ(evaluate_leap_on("ABC", 100, latest, 1, today).market_state, std::nullopt);
  EXPECT_EQ(get_leap_expirations_on("ABC", today).market_state, "PRE");

  // Chains come in on several threads in any order; the latest expiration with a state tells it.
  for (int run = 0; run < 5; ++run) {
    CompareOptions options;
    // With three in flight all the chains can overlap, and the order in which they finish may
    // change, hence the five runs. The 900-day chain has no state, so the 700-day one decides and
    // PRE from the nearest must not win.
    options.max_chains_in_flight = 3;
    const auto comparison = compare_leaps_on("ABC", options, today);
    ASSERT_EQ(comparison.rows.size(), 3u) << comparison.message;
    EXPECT_EQ(comparison.market_state, "REGULAR");
  }
}

}  // namespace
}  // namespace leap::testing
