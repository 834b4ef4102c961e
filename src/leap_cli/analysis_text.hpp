#ifndef LEAP_CLI_ANALYSIS_TEXT_HPP
#define LEAP_CLI_ANALYSIS_TEXT_HPP

#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <string>

namespace leap_cli {

// The short block printed after a report: delta, theta, vega, probability of profit, model
// value against the premium, and the notes. Lines joined by line feeds, none after the last.
std::string format_analysis(const leap::LeapSetup& setup, const leap::PositionAnalysis& analysis);

}  // namespace leap_cli

#endif  // LEAP_CLI_ANALYSIS_TEXT_HPP
