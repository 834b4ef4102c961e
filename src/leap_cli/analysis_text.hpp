#ifndef LEAP_CLI_ANALYSIS_TEXT_HPP
#define LEAP_CLI_ANALYSIS_TEXT_HPP

#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <string>

namespace leap_cli {

// The short block printed after a report: delta, theta, vega, probability of profit, model
// value against the premium, and the notes. Lines joined by line feeds, none after the last.
std::string format_analysis(const leap::LeapSetup& setup, const leap::PositionAnalysis& analysis);

// The comparison as a table for an 80-column terminal, one block per expiration; the row of
// lowest extrinsic value per month among those of delta leap::STOCK_LIKE_DELTA or more is marked.
// A comparison with a message gives the error line.
std::string format_comparison(const leap::LeapComparison& comparison);

}  // namespace leap_cli

#endif  // LEAP_CLI_ANALYSIS_TEXT_HPP
