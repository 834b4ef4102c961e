// The builder's derived figures against a setup whose every figure was worked out by hand.
#include "setup_builder.hpp"

#include <gtest/gtest.h>

#include "example_setups.hpp"

namespace leap::testing {
namespace {

TEST(SetupBuilder, DerivesTheFiguresOfTheHandFilledExample) {
  // The two setups come about separately, one filled in by hand and one derived from the builder's
  // inputs, so a slip in either shows up as a difference.
  const LeapSetup hand = out_of_the_money_example();
  const LeapSetup built = SetupBuilder()
                              .symbol("NVDA")
                              .price(140.25)
                              .expiration("2027-01-15", 400)
                              .strike(150)
                              .premium(32.5)
                              .quote(32.1, 32.9)
                              .implied_vol(45.3)
                              .contracts(2)
                              .build();
  EXPECT_EQ(built.bid, 32.1);
  EXPECT_EQ(built.ask, 32.9);
  // 32.50 x 100 shares x 2 contracts.
  EXPECT_DOUBLE_EQ(built.total_cost, 6500);
  EXPECT_DOUBLE_EQ(built.breakeven, 182.5);
  // The stock at 140.25 is under the strike of 150, so the whole 6,500 is time value.
  EXPECT_DOUBLE_EQ(built.intrinsic_value, 0);
  EXPECT_DOUBLE_EQ(built.time_value, 6500);
  // 32.50 / 140.25 is 23.17 %, kept to one decimal.
  EXPECT_DOUBLE_EQ(built.cost_pct, 23.2);
  ASSERT_EQ(built.target_profits.size(), hand.target_profits.size());
  for (std::size_t i = 0; i < hand.target_profits.size(); ++i) {
    EXPECT_EQ(built.target_profits[i].gain, hand.target_profits[i].gain);
    EXPECT_DOUBLE_EQ(built.target_profits[i].target_price, hand.target_profits[i].target_price);
    // The profit is compared with a margin for floating-point rounding, the gain above exactly.
    EXPECT_NEAR(built.target_profits[i].profit, hand.target_profits[i].profit, 1e-9);
  }
}

TEST(SetupBuilder, AnInTheMoneyCallHasIntrinsicValueAndTheQuoteDefaultsToThePremium) {
  // 3 contracts of the 90 call at 15.00 with the stock at 100: 4,500 paid, 3,000 of it intrinsic.
  const LeapSetup s = SetupBuilder().strike(90).premium(15).contracts(3).build();
  // No quote was given, so both sides take the premium.
  EXPECT_EQ(s.bid, 15.0);
  EXPECT_EQ(s.ask, 15.0);
  EXPECT_DOUBLE_EQ(s.total_cost, 4500);
  // Strike plus premium, 90 + 15, whatever the number of contracts.
  EXPECT_DOUBLE_EQ(s.breakeven, 105);
  EXPECT_DOUBLE_EQ(s.intrinsic_value, 3000);
  EXPECT_DOUBLE_EQ(s.time_value, 1500);
  // 15 / 100: the cost is measured against the stock price, not against the strike of 90.
  EXPECT_DOUBLE_EQ(s.cost_pct, 15.0);
  ASSERT_EQ(s.target_profits.size(), 4u);
  EXPECT_DOUBLE_EQ(s.target_profits[0].target_price, 110);
  EXPECT_NEAR(s.target_profits[0].profit, 1500, 1e-9);  // (110 - 90) x 300 - 4,500
  EXPECT_DOUBLE_EQ(s.target_profits[3].target_price, 150);
  // (150 - 90) x 300 - 4,500.
  EXPECT_NEAR(s.target_profits[3].profit, 13500, 1e-9);
}

}  // namespace
}  // namespace leap::testing
