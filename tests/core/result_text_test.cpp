/*
 * Checks the message texts built from a LeapResult, character by character and by length in code
 * points. format_leap_result picks the form: an error comes before a setup or a listing, and a
 * result with nothing to show gets a "no data" message. A listing of up to 1,950 code points is
 * sent whole with its rules and re-run hint; a longer one switches to a compact form, with header
 * and footer repeated in each piece. The tests share one footer, one worked setup and a builder of
 * equal listing rows.
 */
#include "leap_detail/result_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "example_setups.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

using testing::out_of_the_money_example;

const std::string kFooter =
    "📚 Educational only. Not a trade recommendation.\n"
    "LEAPs carry time decay and can expire worthless. Always do your own research.";

// Splits at line feeds and keeps empty lines, so a line's index can be used in the checks. An
// empty text gives one empty line, and a closing line feed gives an empty last one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    // Without a further line feed, end is npos and the count is still larger than what remains, so
    // substr takes the rest.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST(FormatSetup, WorkedExampleReadsLineForLine) {
  const std::string expected =
      "───────────────────────────────────\n"
      "📈 LEAP SETUP — $NVDA | Strike $150 | Exp 2027-01-15 (400 DTE)\n"
      "───────────────────────────────────\n"
      "Current price:        $140.25\n"
      "Premium:              $32.50 (bid $32.10 / ask $32.90)\n"
      "Cost (2 contracts):  $6,500.00\n"
      "Breakeven at expiry:  $182.50\n"
      "Intrinsic value now:  $0.00\n"
      "Time value paid:      $6,500.00\n"
      "Cost as % of stock:   23.2%\n"
      "IV:                   45.3%\n"
      "\n"
      "💰 PROFIT AT TARGET PRICES (at expiry, 2 contracts)\n"
      "$154.28 (+10%):  $-5,644.00\n"
      "$168.30 (+20%):  $-2,840.00\n"
      "$182.33 (+30%):  $-34.00\n"
      "$210.38 (+50%):  $+5,576.00\n"
      "$182.50 (breakeven):  $0.00\n"
      "\n"
      "📈 HIGHER PROFIT SCENARIOS (above breakeven)\n"
      "$200.75 (BE +10%):  $+3,650.00\n"
      "$228.12 (BE +25%):  $+9,124.00\n"
      "$273.75 (BE +50%):  $+18,250.00\n"
      "At/below $150:  -$6,500.00 (max loss — premium paid)\n"
      "\n"
      "⚠️ ALWAYS CHECK:\n"
      "• Time decay accelerates in the final 60–90 days — plan your exit\n"
      "• Upside is uncapped; max loss is capped at the premium paid\n"
      "\n" +
      kFooter +
      "\n"
      "───────────────────────────────────";
  // The figures agree with each other: 2 contracts of 100 shares at $32.50 cost $6,500, and at
  // $154.28 the call is worth 4.28 * 200 = $856, a loss of $5,644. Profits put their sign after
  // the dollar sign, the maximum loss puts it before.
  LeapResult result;
  result.symbol = "NVDA";
  result.current_price = 140.25;
  result.setup = out_of_the_money_example();
  const auto texts = format_leap_result(result);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], expected);
  EXPECT_EQ(code_point_length(texts[0]), 1084u);
  EXPECT_EQ(lines_of(texts[0]).size(), 32u);
  EXPECT_EQ(texts[0].find('\r'), std::string::npos);
}

TEST(FormatSetup, LabelsSignsAndStrikes) {
  LeapSetup s = out_of_the_money_example();
  // Fields are changed one by one and nothing is recomputed: the cost stays $6,500.00 for one
  // contract or none, since the formatter prints what the setup holds.
  s.contracts = 1;
  s.strike = 152.5;
  s.time_value = -100;
  // The two zeros differ in sign, and the text shows it as $-0.00 and $+0.00.
  s.target_profits[0].profit = -0.0;
  s.target_profits[1].profit = 0.0;
  const auto lines = lines_of(_format_setup(s));
  EXPECT_EQ(lines[1], "📈 LEAP SETUP — $NVDA | Strike $152.5 | Exp 2027-01-15 (400 DTE)");
  EXPECT_EQ(lines[5], "Cost (1 contract):  $6,500.00");
  EXPECT_EQ(lines[8], "Time value paid:      $-100.00");
  EXPECT_EQ(lines[12], "💰 PROFIT AT TARGET PRICES (at expiry, 1 contract)");
  EXPECT_EQ(lines[13], "$154.28 (+10%):  $-0.00");
  EXPECT_EQ(lines[14], "$168.30 (+20%):  $+0.00");
  EXPECT_EQ(lines[23], "At/below $152.5:  -$6,500.00 (max loss — premium paid)");
  s.contracts = 0;
  EXPECT_EQ(lines_of(_format_setup(s))[5], "Cost (0 contracts):  $6,500.00");
}

TEST(Money, UnsignedWithDollarSignedWithout) {
  EXPECT_EQ(_money(6500), "$6,500.00");
  EXPECT_EQ(_money(-100), "$-100.00");
  // The signed form leaves out the dollar sign, which the profit lines of the setup text write
  // themselves.
  EXPECT_EQ(_money(5576, true), "+5,576.00");
  EXPECT_EQ(_money(-0.004, true), "-0.00");
  EXPECT_EQ(_money(0, true), "+0.00");
}

TEST(FormatResult, ErrorsAndEmptyResults) {
  LeapResult result;
  result.symbol = "NVDA";
  result.error = "Expiry must be a future date.";
  // The setup and the references are filled in to show that the error wins over both.
  result.setup = out_of_the_money_example();
  result.references = std::vector<LeapReference>{{"2027-01-15", 400, 150, 32.5, 32.1, 32.9, 45.3}};
  EXPECT_EQ(format_leap_result(result),
            std::vector<std::string>{"❌ Expiry must be a future date.\n\n" + kFooter});

  LeapResult empty;
  empty.symbol = "NVDA";
  empty.references = std::vector<LeapReference>{};
  EXPECT_EQ(format_leap_result(empty),
            std::vector<std::string>{"❌ No LEAP data found for $NVDA.\n\n" + kFooter});
  // An absent list is treated like an empty one: still one message, not none.
  empty.references.reset();
  EXPECT_EQ(format_leap_result(empty).size(), 1u);
  EXPECT_EQ(code_point_length(kFooter), 125u);
}

LeapResult listing(int count) {
  LeapResult result;
  result.symbol = "NVDA";
  result.current_price = 140.25;
  // Parentheses, not braces, ask for count copies. Equal rows of 64 code points make the lengths
  // below easy to work out.
  result.references = std::vector<LeapReference>(
      count, LeapReference{"2027-01-15", 400, 150, 32.5, 32.1, 32.9, 45.3});
  return result;
}

TEST(FormatReferences, WholeListing) {
  const auto texts = format_leap_result(listing(2));
  ASSERT_EQ(texts.size(), 1u);
  const std::string line = "2027-01-15 (400 DTE) | ATM $150 call | premium $32.50 | IV 45.3%";
  EXPECT_EQ(code_point_length(line), 64u);
  EXPECT_EQ(texts[0],
            "───────────────────────────────────\n"
            "📅 LEAP EXPIRATIONS — $NVDA | Stock $140.25\n"
            "Reference only, not a suggested setup.\n"
            "───────────────────────────────────\n" +
                line + "\n" + line +
                "\n\nRe-run with: /leap NVDA [strike] [YYYY-MM-DD] [contracts]\n\n" + kFooter +
                "\n───────────────────────────────────");
}

TEST(FormatReferences, SplitsOnlyPastTheLimit) {
  struct Case {
    int references;
    std::vector<std::size_t> lengths;
    bool whole;
  };
  // A row takes 65 code points with its line feed. 24 rows make 24 * 65 - 1 = 1,559, and the whole
  // form adds 376: 1,935. A 25th would make 2,000, so the compact form takes over with 195 around
  // its rows: 1,819. It holds 27 rows (1,949); the 28th moves to a second piece of 195 + 64 = 259.
  const Case cases[] = {
      {24, {1935}, true},  {25, {1819}, false},      {26, {1884}, false},
      {27, {1949}, false}, {28, {1949, 259}, false},
  };
  const std::string header = "📅 LEAP EXPIRATIONS — $NVDA | Reference only, not a suggested setup.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.references);
    const auto texts = format_leap_result(listing(c.references));
    std::vector<std::size_t> lengths;
    for (const auto& text : texts) lengths.push_back(code_point_length(text));
    EXPECT_EQ(lengths, c.lengths);
    for (const auto& text : texts) {
      // rfind from position 0 can match only at the start, so this asks whether the text opens
      // with the rule of the whole form.
      EXPECT_EQ(text.rfind("───", 0) == 0, c.whole);
      if (!c.whole) {
        EXPECT_EQ(text.rfind(header + "\n", 0), 0u);
        EXPECT_TRUE(text.ends_with("\n\n" + kFooter));
        EXPECT_EQ(text.find("Re-run"), std::string::npos);
      }
    }
  }
}

TEST(FormatReferences, ExactlyAtTheLimitStaysWhole) {
  LeapResult result = listing(24);
  auto& refs = *result.references;
  refs[0].strike = refs[1].strike = refs[2].strike = 150.125;  // "$150.125": 4 more each
  refs[3].premium = 1032.5;                                    // "1032.50": 2 more
  refs[4].implied_vol = 145.3;                                 // 1 more
  // 1,935 for 24 plain rows, plus 3 * 4, 2 and 1, is exactly 1,950.
  ASSERT_EQ(code_point_length(_format_references(result)), 1950u);
  EXPECT_EQ(format_leap_result(result), std::vector<std::string>{_format_references(result)});

  refs[5].implied_vol = 145.3;
  ASSERT_EQ(code_point_length(_format_references(result)), 1951u);
  const auto texts = format_leap_result(result);
  ASSERT_EQ(texts.size(), 1u);
  // The stock price stands in the whole form's title but not in the compact header, so its absence
  // shows which form was used.
  EXPECT_EQ(texts[0].find("Stock $"), std::string::npos);
}

TEST(FormatReferences, NoPieceOutgrowsTheLimit) {
  // 25 is the first count that needs the compact form, and 90 rows fill three pieces of 27 and
  // part of a fourth.
  for (int count = 25; count <= 90; ++count) {
    const auto texts = format_leap_result(listing(count));
    std::size_t lines = 0;
    for (const auto& text : texts) {
      EXPECT_LE(code_point_length(text), 1949u) << count;
      lines += lines_of(text).size() - 4;  // header, empty line and the two footer lines
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(count));
  }
}

}  // namespace
}  // namespace leap
