#include "analysis_text.hpp"

#include <cstddef>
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

std::string signed_money(double value) {
  return "$" + format_fixed(value, 2, Grouping::thousands, Sign::always);
}

std::string percent(double fraction) {
  return format_fixed(fraction * 100.0, 1) + "%";
}

std::string line(const char* label, const std::string& value) {
  std::string text = label;
  text.resize(24, ' ');
  return text + value;
}

}  // namespace

std::string format_analysis(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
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
  for (const auto& note : a.notes) text += "\nNote: " + note;
  return text;
}

}  // namespace leap_cli
