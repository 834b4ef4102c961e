#ifndef LEAP_DESKTOP_CORE_CALLS_HPP
#define LEAP_DESKTOP_CORE_CALLS_HPP

#include <cstdint>
#include <functional>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <leap_chart/leap_chart.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace leap_desktop {

// The calls into the core and the chart that the window makes, each on a worker thread. The
// window is handed them when it is made; tests hand in others.
struct CoreCalls {
  std::function<leap::ExpirationsAnswer(std::string_view symbol)> get_leap_expirations =
      [](std::string_view symbol) { return leap::get_leap_expirations(symbol); };
  std::function<leap::CallChoicesAnswer(std::string_view symbol, std::string_view expiration)>
      get_call_choices = [](std::string_view symbol, std::string_view expiration) {
        return leap::get_call_choices(symbol, expiration);
      };
  std::function<leap::LeapResult(std::string_view symbol, double strike,
                                 std::string_view expiration, int contracts)>
      evaluate_leap =
          [](std::string_view symbol, double strike, std::string_view expiration, int contracts) {
            return leap::evaluate_leap(symbol, strike, expiration, contracts);
          };
  // The options carry the stop and the window's shared chain slots: pass them on.
  std::function<leap::LeapComparison(std::string_view symbol, const leap::CompareOptions& options)>
      compare_leaps = [](std::string_view symbol, const leap::CompareOptions& options) {
        return leap::compare_leaps(symbol, options);
      };
  std::function<std::vector<std::uint8_t>(const leap::LeapSetup& setup, std::string_view branding)>
      build_profit_chart = [](const leap::LeapSetup& setup, std::string_view branding) {
        return leap_chart::build_profit_chart(setup, branding);
      };
};

// What a calculation job hands back: the evaluated result and, when it holds a setup, the PNG
// of its chart.
struct CalculationOutcome {
  leap::LeapResult result;
  std::optional<std::vector<std::uint8_t>> chart;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CORE_CALLS_HPP
