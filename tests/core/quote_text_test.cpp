// The quotes text, word for word, on hand-made qualities.
#include <gtest/gtest.h>

#include <leap/quote_text.hpp>
#include <string>
#include <vector>

namespace leap::testing {
namespace {

// Leaves solved_iv and model_iv empty, which the expected texts word as no volatility giving the
// premium and as none for the analysis to use.
QuoteQuality closed_in_the_money() {
  QuoteQuality q;
  q.premium_source = "last";
  q.last_trade = "2025-01-21";
  q.last_trade_age_days = 20;
  q.chain_iv = 0.0;
  // Each flag is a bit of its own, so they combine with or, and 0 stands for nothing to doubt.
  q.flags = static_cast<unsigned>(QuoteFlag::no_live_quote) |
            static_cast<unsigned>(QuoteFlag::last_trade_premium) |
            static_cast<unsigned>(QuoteFlag::iv_unusable) |
            static_cast<unsigned>(QuoteFlag::below_intrinsic);
  return q;
}

// No last trade is set, hence "no trade date given" in the expected text. The 31.24 is there to be
// shown as 31.2.
QuoteQuality stale_chain_iv() {
  QuoteQuality q;
  q.live_quote = true;
  q.premium_source = "mid";
  q.chain_iv = 20.0;
  q.solved_iv = 31.24;
  q.model_iv = 20.0;
  q.model_iv_source = "chain";
  q.flags = static_cast<unsigned>(QuoteFlag::iv_disagrees);
  return q;
}

TEST(QuoteText, SaysWhatOneCallsQuoteDoesNotSupport) {
  EXPECT_EQ(format_call_quotes("CLOSED", {"2026-02-20", 200, 45.95, closed_in_the_money()}),
            "\u26A0\uFE0F QUOTES\n"
            "Market CLOSED: these are the quotes of the last session, not live ones.\n"
            "Premium $45.95: the last trade, on 2025-01-21 (20 days ago); no bid and ask.\n"
            "IV: the chain lists 0.0%, not a market figure; no volatility gives a premium this low "
            "(below the call's value at any volatility).\n"
            "The analysis and the chart use: none: the figures that need a volatility are not "
            "given.");
  // In a regular session the market line drops out and the text goes straight to the premium.
  EXPECT_EQ(format_call_quotes("REGULAR", {"2026-02-20", 200, 63.11, stale_chain_iv()}),
            "\u26A0\uFE0F QUOTES\n"
            "Premium $63.11: the midpoint of bid and ask; no trade date given.\n"
            "IV: the chain lists 20.0%; the premium implies 31.2%.\n"
            "The analysis and the chart use: 20.0%, the chain's.");
  // With the flags cleared, the listed 20.0 and the solved 31.24 still differ, yet the text is
  // empty: the formatter goes by the flags and does not judge the figures again.
  QuoteQuality clean = stale_chain_iv();
  clean.flags = 0;
  EXPECT_EQ(format_call_quotes("REGULAR", {"2026-02-20", 200, 63.11, clean}), "");
  EXPECT_EQ(format_call_quotes(std::nullopt, {"2026-02-20", 200, 63.11, clean}), "");
  // After hours even a quote without flags gets a text, whereas an unknown state, above, does not
  // cause one.
  EXPECT_NE(format_call_quotes("POST", {"2026-02-20", 200, 63.11, clean}), "");
}

TEST(QuoteText, CountsTheCallsOfAListAndNamesTheFirstByDateAndStrike) {
  QuoteQuality clean = stale_chain_iv();
  clean.flags = 0;
  // Given out of order, June 2027 before January, so that the expected list proves the sorting by
  // date and then by strike.
  std::vector<QuotedCall> calls = {{"2027-06-18", 250, 30.0, closed_in_the_money()},
                                   {"2027-01-15", 300, 12.0, stale_chain_iv()},
                                   {"2027-01-15", 250, 31.0, clean}};
  // Strikes 100 to 104 bring the list to eight calls. Seven have flags, and the text spells out
  // five of them: the January 300, the June 250 and the strikes 100, 101 and 102. The 103 and the
  // 104 are the "2 more".
  for (int i = 0; i < 5; ++i)
    calls.push_back({"2028-01-21", 100.0 + i, 50.0, closed_in_the_money()});
  // The stale call counts among the 7 but in none of the three sixes; only its own line tells of
  // its volatility.
  EXPECT_EQ(format_list_quotes("CLOSED", calls),
            "\u26A0\uFE0F QUOTES\n"
            "Market CLOSED: these are the quotes of the last session, not live ones.\n"
            "7 of 8 calls have quotes to doubt: 6 no live quote, 6 priced at the last trade, 6 "
            "with a volatility that is not a market figure.\n"
            "\u2022 2027-01-15 $300: IV 20.0% listed, 31.2% implied\n"
            "\u2022 2027-06-18 $250: no live quote; priced at its last trade 2025-01-21 (20 days "
            "ago); IV 0.0% listed, none implied; premium below its value at any volatility\n"
            "\u2022 2028-01-21 $100: no live quote; priced at its last trade 2025-01-21 (20 days "
            "ago); IV 0.0% listed, none implied; premium below its value at any volatility\n"
            "\u2022 2028-01-21 $101: no live quote; priced at its last trade 2025-01-21 (20 days "
            "ago); IV 0.0% listed, none implied; premium below its value at any volatility\n"
            "\u2022 2028-01-21 $102: no live quote; priced at its last trade 2025-01-21 (20 days "
            "ago); IV 0.0% listed, none implied; premium below its value at any volatility\n"
            "\u2026 and 2 more.");
  EXPECT_EQ(format_list_quotes("REGULAR", {{"2027-01-15", 250, 31.0, clean}}), "");
}

}  // namespace
}  // namespace leap::testing
