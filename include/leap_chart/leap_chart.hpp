#ifndef LEAP_CHART_LEAP_CHART_HPP
#define LEAP_CHART_LEAP_CHART_HPP

#include <cstdint>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <string_view>
#include <vector>

namespace leap_chart {

// Annual risk-free rate of the option-value model, a continuously compounded fraction: the
// analysis's, so the chart and the figures beside it price with one rate.
inline constexpr double RISK_FREE_RATE = leap::ANALYSIS_RISK_FREE_RATE;

// Pixel size of every chart build_profit_chart draws (23 price rows); a picture at scale s is
// these times s.
inline constexpr int CHART_WIDTH = 1840;
inline constexpr int CHART_HEIGHT = 1446;

// The brand line drawn at the top right when the caller gives none.
inline constexpr std::string_view DEFAULT_BRANDING = "Build by @Quillmere Discord Software.";

// The profit/loss heat map of one evaluated long call as a complete PNG file (1840 pixels wide,
// 8-bit RGB): estimated profit of the whole position by stock price (rows) and date (columns, from
// today's local date to expiry), with `branding` at the top right. Font files are looked up among
// the system's fonts; without any, a built-in font is used. Safe to call from any thread.
// Throws std::invalid_argument for a setup without a defined grid (a negative `dte`, a price,
// strike, volatility or cost that is not a finite number) and passes on failures of the drawing
// and encoding libraries.
std::vector<std::uint8_t> build_profit_chart(const leap::LeapSetup& setup,
                                             std::string_view branding = DEFAULT_BRANDING);

}  // namespace leap_chart

#endif  // LEAP_CHART_LEAP_CHART_HPP
