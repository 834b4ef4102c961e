/*
 * Lays out a position analysis as a block of labelled text lines. Each figure passes through a
 * small formatting helper, then through line(), which aligns the values in one column. Every line
 * after the heading brings its own leading line feed, so optional lines can be left out without
 * leaving a gap.
 */
#include "analysis_text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "leap_common/numbers.hpp"

namespace leap_cli {
namespace {

using leap::format_fixed;
using leap::Grouping;
using leap::Sign;

std::string money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands);
}

// The dollar sign comes before the sign from format_fixed, as in "$+12.50".
std::string signed_money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands, Sign::always);
}

// Takes a fraction, so 0.5 becomes "50.0%". Figures already in percent, such as implied_vol and
// spread_pct, must not go through here, or they would be scaled twice.
std::string percent(double fraction) {
  return format_fixed(fraction * 100.0, 1) + "%";
}

std::string line(const char* label, const std::string& value) {
  std::string text = label;
  // Pads the label to 24 characters and would cut a longer one. The longest label in use, "Same
  // exposure in stock:", has 23, which leaves one space before the value.
  text.resize(24, ' ');
  return text + value;
}

// Open interest, volume and spread of the chosen call; "n/a" where the service gave none.
std::string liquidity(const leap::LeapSetup& setup) {
  const auto count = [](const std::optional<std::int64_t>& value) {
    return value ? format_fixed(static_cast<double>(*value), 0, Grouping::thousands)
                 : std::string("n/a");
  };
  return "open interest " + count(setup.open_interest) + ", volume " + count(setup.volume) +
         ", spread " +
         (setup.spread_pct ? format_fixed(*setup.spread_pct, 1) + "% of the premium" : "n/a");
}

}  // namespace

std::string format_analysis(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
  // The 4% rate is fixed text, not read from the setup or the analysis, so it has to be kept in
  // step with the rate the model uses.
  std::string text = "\U0001F4D0 POSITION ANALYSIS (Black-Scholes, r 4%, IV " +
                     format_fixed(setup.implied_vol, 1) + "% held)";
  text += "\n" +
          line("Delta:", format_fixed(a.delta, 1, Grouping::thousands, Sign::always) + " shares");
  text += "\n" + line("Theta per day:", signed_money(a.theta_per_day));
  text += "\n" + line("Vega per IV point:", signed_money(a.vega_per_point));
  text += "\n" + line("Probability of profit:", percent(a.probability_of_profit));
  text += "\n" + line("Model value:", money(a.model_value) + " per share vs premium " +
                                          money(setup.premium) + " (edge " +
                                          signed_money(a.model_edge) + ")");
  // Both figures share one line, so it appears only when both are present.
  if (a.cost_at_ask && a.breakeven_at_ask) {
    text += "\n" + line("Cost at the ask:",
                        money(*a.cost_at_ask) + ", breakeven " + money(*a.breakeven_at_ask));
  }
  text += "\n" + line("Liquidity:", liquidity(setup));
  // The same delta as in the first line, here without a forced plus sign because it reads as a
  // share count.
  text += "\n" + line("Same exposure in stock:", money(a.stock_equivalent_cost) + " (" +
                                                     format_fixed(a.delta, 1, Grouping::thousands) +
                                                     " shares)");
  text += "\n" + line("Same money in shares:",
                      format_fixed(a.same_money_shares, 1, Grouping::thousands) + " shares");
  for (const auto& note : a.notes) text += "\nNote: " + note;
  return text;
}

}  // namespace leap_cli
