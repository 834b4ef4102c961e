#ifndef LEAP_CLI_JSON_OUTPUT_HPP
#define LEAP_CLI_JSON_OUTPUT_HPP

#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace leap_cli {

// The stable shapes that scripts read; fields by the records' names, absent parts as null.
// {"symbol", "current_price", "error", "setup", "references", "analysis"}
nlohmann::ordered_json result_json(const leap::LeapResult& result,
                                   const std::optional<leap::PositionAnalysis>& analysis);
// {"symbol", "current_price", "message", "rows"}
nlohmann::ordered_json comparison_json(const leap::LeapComparison& comparison);

// Doubles in their shortest form that reads back to the same value.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace leap_cli

#endif  // LEAP_CLI_JSON_OUTPUT_HPP
