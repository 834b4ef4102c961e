/*
 * Fills a comparison of three calls of one expiration by hand and checks the whole text of
 * format_comparison against one literal. A changed character, column width or line order therefore
 * fails here. The helper turns plain numbers into rows; the test supplies header figures, then
 * compares.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <leap/analysis.hpp>
#include <optional>
#include <string>

namespace leap::testing {
namespace {

ComparedCall call(double strike, double premium, double delta_shares, double extrinsic_per_month,
                  double move_pct, double probability, std::optional<std::int64_t> open_interest,
                  std::optional<double> spread_pct) {
  ComparedCall row;
  row.expiration = "2027-09-18";
  row.dte = 276;
  row.strike = strike;
  row.premium = premium;
  // The row holds delta in shares per contract while the text prints it per share: 54.78 shows as
  // 0.55.
  row.analysis.delta = delta_shares;
  row.analysis.extrinsic_per_month = extrinsic_per_month;
  // The move is already in percent (21.975 prints as +22.0%), but the probability is a fraction:
  // 0.27022 prints as 27.0%.
  row.analysis.breakeven_move_pct = move_pct;
  row.analysis.probability_of_profit = probability;
  row.open_interest = open_interest;
  row.spread_pct = spread_pct;
  // The quotes are not tied to spread_pct: 0.20 around 21.07 is under 1%, yet the text shows 4.0%,
  // which comes from the 3.9867 passed in.
  row.bid = premium - 0.1;
  row.ask = premium + 0.1;
  return row;
}

TEST(ComparisonText, ShowsOpenInterestAndSpreadWithADashWhereTheServiceGaveNone) {
  LeapComparison comparison;
  comparison.symbol = "NVDA";
  comparison.current_price = 140.25;
  comparison.rows = {
      // Liquid; no figures at all; absurdly large figures, which keep a space before them.
      call(150, 21.07, 54.78, 232.3616, 21.975, 0.27022, 3545, 3.9867),
      call(152.5, 20.0, 53.1, 225.0, 23.2, 0.262, std::nullopt, std::nullopt),
      call(75, 68.51, 96.25, 35.9515, 2.3244, 0.42415, 123456789, 1234.5),
  };
  comparison.leap_expirations = comparison.expirations_read = 1;

  const std::string rule = "───────────────────────────────────";
  // The OI column is 9 characters wide; 123,456,789 needs 11, so that row grows to the right
  // instead of losing digits.
  EXPECT_EQ(format_comparison(comparison),
            rule +
                "\n"
                "📊 LEAP COMPARISON — $NVDA | Stock $140.25\n"
                "One contract per row; delta per share; extrinsic value per month of time;\n"
                "PoP: probability of ending above breakeven (Black-Scholes, r 4%, IV held).\n"
                "OI: open interest; spread: ask - bid in % of the premium; -: not quoted.\n"
                "!: hard to trade near the quote (open interest under 100, spread over 10%).\n" +
                rule +
                "\n"
                "\n"
                "2027-09-18 (276 DTE)\n"
                "    Strike    Premium  Delta  Extrinsic/mo  BE move     PoP       OI  Spread\n"
                "      $150     $21.07   0.55       $232.36   +22.0%   27.0%    3,545    4.0%\n"
                "    $152.5     $20.00   0.53       $225.00   +23.2%   26.2%        -       -\n"
                "       $75     $68.51   0.96        $35.95    +2.3%   42.4% 123,456,789 "
                "!1234.5%\n"
                "\n"
                // The only row of delta 0.70 or more is too wide to trade near its quote.
                "No call of delta 0.70 or more trades near its quote.\n"
                "📚 Educational only. Not a trade recommendation.\n" +
                rule);
}

}  // namespace
}  // namespace leap::testing
