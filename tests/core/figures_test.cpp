// The table of figures: how each kind is written, what the table promises every front end, the
// liquidity rule and the texts made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/liquidity.hpp>
#include <set>
#include <string>
#include <vector>

#include "example_setups.hpp"

namespace leap::testing {
namespace {

using K = FigureKind;
using N = Notation;

// One value, how it is to be written and the text it must give. The number in the format is the
// count of decimals: {K::money, 2} writes -5.0 as $-5.00.
struct FormatCase {
  double value;
  FigureFormat format;
  Notation notation;
  std::string expected;
};

// The terminal puts the sign after the dollar, the window before it. The window also groups the
// thousands of a percent and sets a no-break space before the percent sign. A percent is written
// as it stands, while a probability is a fraction multiplied by 100 first: 0.04 gives 4.
TEST(FigureFormat, WritesEachKindInBothNotations) {
  const std::vector<FormatCase> cases = {
      {-5.0, {K::money, 2}, N::terminal, "$-5.00"},
      {-5.0, {K::money, 2}, N::window, "-$5.00"},
      {1234567.891, {K::money, 2}, N::terminal, "$1,234,567.89"},
      {-0.004, {K::money, 2}, N::window, "$0.00"},  // never "-$0.00"
      {-0.004, {K::money, 2}, N::terminal, "$-0.00"},
      {118.5, {K::signed_money, 2}, N::terminal, "$+118.50"},
      {118.5, {K::signed_money, 2}, N::window, "+$118.50"},
      {-7.814, {K::signed_money, 2}, N::window, "-$7.81"},
      {1234.5, {K::percent, 1}, N::terminal, "1234.5%"},
      {1234.5, {K::percent, 1}, N::window, "1,234.5\u00a0%"},
      {21.975, {K::signed_percent, 1}, N::terminal, "+22.0%"},
      {-3.04, {K::signed_percent, 1}, N::window, "-3.0\u00a0%"},
      {0.26605, {K::probability, 1}, N::terminal, "26.6%"},
      {0.04, {K::probability, 0}, N::window, "4\u00a0%"},
      {3545.0, {K::count, 0}, N::terminal, "3,545"},
      {117.64, {K::number, 1}, N::window, "117.6"},
      {117.64, {K::signed_number, 1}, N::terminal, "+117.6"},
      {2.449, {K::multiple, 1}, N::window, "2.4\u00d7"},
  };
  for (const auto& c : cases) {
    // Several cases share a value, so the notation has to be read from the expected text in the
    // failure message.
    EXPECT_EQ(format_figure(c.value, c.format, c.notation), c.expected) << c.value;
  }
}

TEST(FigureFormat, ConstantsReadAsTheirTexts) {
  EXPECT_EQ(risk_free_rate_text(N::terminal), "4%");
  EXPECT_EQ(risk_free_rate_text(N::window), "4\u00a0%");
  EXPECT_EQ(stock_like_delta_text(), "0.70");
}

// An empty key, name or terminal label means the figure is absent from that place. The checks
// below hold the table to this: no duplicates within a place, and no figure absent from all three.
TEST(FigureTable, EveryFigureHasANameALabelAndAnExplanationAndShowsSomewhere) {
  std::set<std::string_view> keys;
  std::set<std::string_view> names;
  std::set<int> terminal_ranks;
  for (const auto& figure : position_figures()) {
    // Used only in failure messages. It is empty for a figure that has just a terminal label,
    // which is why the next check prints the label instead.
    const std::string id(figure.key.empty() ? figure.name : figure.key);
    EXPECT_FALSE(figure.key.empty() && figure.name.empty() && figure.terminal_label.empty())
        << figure.label;
    EXPECT_FALSE(figure.label.empty()) << id;
    EXPECT_FALSE(figure.explanation.empty()) << id;
    if (!figure.key.empty()) {
      // insert reports false for a duplicate. Keys and names are kept in separate sets because one
      // figure may use the same word for both, as delta does.
      EXPECT_TRUE(keys.insert(figure.key).second) << id;
    }
    if (!figure.name.empty()) {
      EXPECT_TRUE(names.insert(figure.name).second) << id;
      // Together with the next check this makes name and group go together: neither may be set
      // without the other.
      EXPECT_NE(figure.group, FigureGroup::none) << id;
    }
    if (figure.group != FigureGroup::none) {
      EXPECT_FALSE(figure.name.empty()) << id;
    }
    if (!figure.terminal_label.empty()) {
      // Two terminal lines of equal rank would have no settled order. Figures without a terminal
      // label are left out, so their rank may repeat.
      EXPECT_TRUE(terminal_ranks.insert(figure.terminal_order).second) << id;
    }
    // A figure in the JSON has a value to put there.
    if (!figure.key.empty()) {
      EXPECT_NE(figure.value, nullptr) << id;
    }
  }
  std::set<std::string_view> comparison_keys;
  for (const auto& figure : comparison_figures()) {
    EXPECT_TRUE(comparison_keys.insert(figure.key).second) << figure.key;
    EXPECT_FALSE(figure.heading.empty()) << figure.key;
    EXPECT_FALSE(figure.explanation.empty()) << figure.key;
    EXPECT_NE(figure.value, nullptr) << figure.key;
    if (!figure.terminal_heading.empty()) {
      // The extra character keeps a space between a heading and the column before it: Spread has 6
      // letters and needs a width of at least 7. size() counts bytes, so a heading outside ASCII
      // would ask for more.
      EXPECT_GE(figure.terminal_width, figure.terminal_heading.size() + 1) << figure.key;
    }
    if (figure.source == FigureSource::analysis) {
      // A comparison figure taken from the analysis must use a key of the position table. This
      // relies on the loop above having filled keys already.
      EXPECT_TRUE(keys.contains(figure.key)) << figure.key;
    }
  }
}

// Scripts read these keys: a new figure may come after or between them, but none of them may go
// or move.
TEST(FigureTable, KeepsTheJsonKeysScriptsReadInTheirOrder) {
  const std::vector<std::string_view> analysis_keys = {"model_value",
                                                       "model_edge",
                                                       "delta",
                                                       "gamma",
                                                       "theta_per_day",
                                                       "vega_per_point",
                                                       "rho_per_point",
                                                       "extrinsic_per_share",
                                                       "extrinsic_per_month",
                                                       "breakeven_move_pct",
                                                       "leverage",
                                                       "probability_of_profit",
                                                       "probability_at_targets",
                                                       "expected_profit",
                                                       "cost_at_ask",
                                                       "breakeven_at_ask",
                                                       "stock_equivalent_cost",
                                                       "same_money_shares"};
  std::vector<std::string_view> table;
  for (const auto& figure : position_figures()) {
    if (!figure.key.empty()) table.push_back(figure.key);
  }
  // Each key found after the one before it.
  auto at = table.begin();
  for (const auto key : analysis_keys) {
    // The search goes on from the last match, so a new key between two listed ones passes, while
    // one that moved ahead of its predecessor is not found. The assertion stops at the first such
    // key, since every later search would fail as well.
    at = std::find(at, table.end(), key);
    ASSERT_NE(at, table.end()) << key << " is missing or out of order";
  }

  const std::vector<std::string_view> row_keys = {
      "expiration", "dte",         "strike",        "premium", "bid",
      "ask",        "implied_vol", "open_interest", "volume",  "spread_pct"};
  std::vector<std::string_view> rows;
  for (const auto& figure : comparison_figures()) {
    if (figure.source == FigureSource::row) rows.push_back(figure.key);
  }
  // std::equal reads as many elements of rows as row_keys has, so a shorter table must end the
  // test before that. The row keys have to be the very first of their source: a new row figure
  // passes only after spread_pct.
  ASSERT_GE(rows.size(), row_keys.size());
  EXPECT_TRUE(std::equal(row_keys.begin(), row_keys.end(), rows.begin()));
}

TEST(LiquidityRule, JudgesAtItsBoundsAndNeverWhatIsAbsent) {
  // Both bounds are exclusive: exactly 100 contracts is not thin and exactly 10% is not wide. An
  // absent figure gives no warning.
  EXPECT_TRUE(is_thin(99));
  EXPECT_FALSE(is_thin(100));
  EXPECT_FALSE(is_thin(std::nullopt));
  EXPECT_FALSE(is_wide(10.0));
  EXPECT_TRUE(is_wide(10.05));
  EXPECT_FALSE(is_wide(std::nullopt));

  EXPECT_FALSE(liquidity_warnings(std::nullopt, std::nullopt).any());
  const auto both = liquidity_warnings(40, 12.5);
  // The tip is one full sentence per warning, open interest first, joined by a line feed. The
  // reasons are the short form joined by a comma, and an empty text when nothing is wrong.
  EXPECT_EQ(liquidity_tip(both),
            "Open interest is only 40: with so few contracts open the quote may be stale and a "
            "fill may land far from the midpoint.\n"
            "The spread is 12.5% of the premium: buying at the ask and selling at the bid loses "
            "that much before the stock moves at all.");
  EXPECT_EQ(liquidity_reasons(40, 12.5), "few contracts open, wide spread");
  EXPECT_EQ(liquidity_reasons(4000, 12.5), "wide spread");
  EXPECT_EQ(liquidity_reasons(4000, 4.0), "");
}

// A hand-filled analysis, so every figure below is a literal.
PositionAnalysis example_analysis() {
  PositionAnalysis a;
  a.model_value = 33.1;
  a.model_edge = 0.6;
  // Delta covers the whole position in shares. A call's delta is at most 1 per share, so 117.64
  // takes more than one contract.
  a.delta = 117.64;
  a.theta_per_day = -7.814;
  a.vega_per_point = 118.5;
  a.probability_of_profit = 0.26605;
  // Only two entries, so target index 2 has no probability and must show a dash.
  a.probability_at_targets = {0.41, 0.33};
  a.stock_equivalent_cost = 16498.8;
  a.same_money_shares = 46.35;
  return a;
}

// Finds a figure by name, or by label if it has no name. An unknown name throws, which fails the
// calling test with that name in the message. The reference is into the table, so
// position_figures() must hand out one that outlives this call.
const PositionFigure& figure(std::string_view name) {
  for (const auto& f : position_figures()) {
    if (f.name == name || (f.name.empty() && f.label == name)) return f;
  }
  throw std::logic_error("no figure " + std::string(name));
}

TEST(PositionFigures, WriteTheirTextsInEachNotation) {
  LeapSetup setup = out_of_the_money_example();
  const PositionAnalysis a = example_analysis();
  const FigureContext context{setup, a};
  // The edge is the hand-set model_edge, chosen to agree with the other two numbers: 33.10 - 32.50
  // = 0.60.
  EXPECT_EQ(figure_text(figure("model_value"), context, N::terminal),
            "$33.10 per share vs premium $32.50 (edge $+0.60)");
  EXPECT_EQ(figure_text(figure("model_value"), context, N::window),
            "$33.10 per share vs $32.50 premium, a difference of +$0.60");
  EXPECT_EQ(figure_text(figure("delta"), context, N::terminal), "+117.6 shares");
  EXPECT_EQ(figure_text(figure("delta"), context, N::window), "117.6 shares");
  EXPECT_EQ(figure_text(figure("theta"), context, N::window), "-$7.81 per day");
  // No ask in the analysis: the terminal leaves the line out, the window says so.
  EXPECT_EQ(figure_text(figure("cost_at_ask"), context, N::terminal), "");
  EXPECT_EQ(figure_text(figure("cost_at_ask"), context, N::window), "no ask quoted");

  // Per target: the second has a probability, the third none.
  EXPECT_EQ(figure_label(figure("target"), 1), "Chance of +20 %");
  // The third member of the context picks the target, counted from 0. Index 1 is the +20% target:
  // 140.25 x 1.20 = 168.30.
  EXPECT_EQ(figure_text(figure("target"), {setup, a, 1}, N::window),
            "33.0\u00a0% (stock at $168.30)");
  EXPECT_EQ(figure_text(figure("target"), {setup, a, 2}, N::window), "\u2014");
  // 46.35 shares x (154.28 - 140.25) = 650.2905.
  EXPECT_EQ(figure_text(figure("vs_shares"), {setup, a, 0}, N::window),
            "call -$5,644.00, shares +$650.29");
}

TEST(PositionFigures, TheTerminalTextMarksAHardToTradeCall) {
  LeapSetup setup = out_of_the_money_example();
  // 40 is under 100 and 12.5 is over 10, so both reasons must appear on the liquidity line.
  setup.open_interest = 40;
  setup.volume = 3;
  setup.spread_pct = 12.5;
  const std::string text = format_position_analysis(setup, example_analysis());
  EXPECT_NE(text.find("\nLiquidity:              open interest 40, volume 3, spread 12.5% of the "
                      "premium \u26A0 few contracts open, wide spread"),
            std::string::npos)
      << text;
  // rfind with position 0 can match only at the start, so this checks that the text begins with
  // these three lines.
  EXPECT_EQ(text.rfind("\U0001F4D0 POSITION ANALYSIS (Black-Scholes, r 4%, IV 45.3% held)\n"
                       "Delta:                  +117.6 shares\n"
                       "Theta per day:          $-7.81\n",
                       0),
            0u)
      << text;

  // The window marks the same two figures, with the rule's sentences.
  const FigureContext context{setup, example_analysis()};
  EXPECT_TRUE(figure("spread").warning(context).has_value());
  EXPECT_TRUE(figure("open_interest").warning(context).has_value());
  // At exactly the bounds both warnings must go. Each check builds a new context after the change,
  // so it sees the new figures.
  setup.open_interest = 100;
  setup.spread_pct = 10.0;
  EXPECT_FALSE(figure("spread").warning({setup, example_analysis()}).has_value());
  EXPECT_FALSE(figure("open_interest").warning({setup, example_analysis()}).has_value());
}

TEST(ComparisonFigures, ExplainTheirThresholdsFromTheConstants) {
  // The lookup result is dereferenced directly, so each key used in this test must exist in the
  // comparison table.
  EXPECT_EQ(comparison_explanation(*find_comparison_figure("open_interest")),
            "Open interest: contracts open. Under 100, a quote may be stale and a fill far from "
            "the midpoint.");
  EXPECT_EQ(comparison_explanation(*find_comparison_figure("spread_pct")),
            "Spread: ask \u2212 bid in percent of the premium. Above 10%, a buyer loses that much "
            "the moment the order fills.");
  EXPECT_EQ(comparison_explanation(*find_comparison_figure("delta_per_contract")),
            "Delta per contract: 0.70 moves like 70 shares of stock.");

  ComparedCall call;
  call.strike = 152.5;
  call.open_interest = 8;
  call.spread_pct = std::nullopt;
  // The terminal drops trailing zeros of a strike, the window keeps two decimals. Likewise only
  // the terminal puts the ! mark into the text; the window's 8 stays plain.
  EXPECT_EQ(comparison_text(*find_comparison_figure("strike"), call, N::terminal), "$152.5");
  EXPECT_EQ(comparison_text(*find_comparison_figure("strike"), call, N::window), "$152.50");
  EXPECT_EQ(comparison_text(*find_comparison_figure("open_interest"), call, N::terminal), "!8");
  EXPECT_EQ(comparison_text(*find_comparison_figure("open_interest"), call, N::window), "8");
  EXPECT_EQ(comparison_text(*find_comparison_figure("spread_pct"), call, N::terminal), "-");
  EXPECT_EQ(comparison_text(*find_comparison_figure("spread_pct"), call, N::window), "\u2014");
}

// The position's value at a price and a date, worked by hand: at expiry the intrinsic value;
// without volatility the stock less the discounted strike (150 e^-0.04 = 144.11841588).
TEST(PositionProfit, ReachesTheModelsLimitsAndNeverLosesMoreThanTheCost) {
  LeapSetup setup = at_the_money_example();  // 150 call, 1 contract, cost 2,000
  // (200 - 150) x 100 shares = 5,000, less the cost of 2,000. Below the strike the call is worth
  // nothing and the loss is the whole cost; days past expiry count as expiry.
  EXPECT_DOUBLE_EQ(position_profit(setup, 200.0, 0), 3000.0);
  EXPECT_DOUBLE_EQ(position_profit(setup, 100.0, 0), -2000.0);
  EXPECT_DOUBLE_EQ(position_profit(setup, 100.0, -5), -2000.0);
  setup.implied_vol = 0.0;
  // (200 - 144.11841588) x 100 - 2,000 = 3,588.158412. With the stock at 10, below the discounted
  // strike, the value stops at zero, not below it.
  EXPECT_NEAR(position_profit(setup, 200.0, 365), 3588.158412, 1e-6);
  EXPECT_DOUBLE_EQ(position_profit(setup, 10.0, 365), -2000.0);
}

}  // namespace
}  // namespace leap::testing
