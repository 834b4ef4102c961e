/*
 * Maps the result records to JSON for scripts. One small converter per record builds an object,
 * result_json and comparison_json nest these into the two top-level shapes, and json_text turns
 * either into text. The ordered_json type keeps keys in the order they are inserted, so the order
 * of entries in the code is the order in the output. Figures go in unrounded and unscaled, unlike
 * in the text reports.
 */
#include "json_output.hpp"

namespace leap_cli {
namespace {

using json = nlohmann::ordered_json;

// An absent figure is null, so every key is always there.
template <typename T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json targets_json(const std::vector<leap::PriceTarget>& targets) {
  // Starts as an array because a default json value is null: without targets the output is [] and
  // not null.
  json list = json::array();
  for (const auto& t : targets) {
    list.push_back({{"gain", t.gain}, {"target_price", t.target_price}, {"profit", t.profit}});
  }
  return list;
}

json setup_json(const leap::LeapSetup& s) {
  // The library reads a braced list as an object only if each entry is a pair starting with a
  // string. One entry of another form would turn the whole result into an array, so new fields
  // must keep the key and value shape.
  return {{"symbol", s.symbol},
          {"current_price", s.current_price},
          {"expiration", s.expiration},
          {"dte", s.dte},
          {"strike", s.strike},
          {"premium", s.premium},
          {"bid", s.bid},
          {"ask", s.ask},
          {"implied_vol", s.implied_vol},
          {"contracts", s.contracts},
          {"total_cost", s.total_cost},
          {"breakeven", s.breakeven},
          {"intrinsic_value", s.intrinsic_value},
          {"time_value", s.time_value},
          {"cost_pct", s.cost_pct},
          {"target_profits", targets_json(s.target_profits)},
          {"profitable_scenarios", targets_json(s.profitable_scenarios)},
          {"open_interest", or_null(s.open_interest)},
          {"volume", or_null(s.volume)},
          {"spread_pct", or_null(s.spread_pct)}};
}

json reference_json(const leap::LeapReference& r) {
  return {{"expiration", r.expiration},  {"dte", r.dte}, {"strike", r.strike},
          {"premium", r.premium},        {"bid", r.bid}, {"ask", r.ask},
          {"implied_vol", r.implied_vol}};
}

// Also carries figures that format_analysis leaves out, such as gamma and rho_per_point.
// Probabilities stay fractions: 0.5 is written as 0.5 here, while the text block shows 50.0%.
json analysis_json(const leap::PositionAnalysis& a) {
  return {{"model_value", a.model_value},
          {"model_edge", a.model_edge},
          {"delta", a.delta},
          {"gamma", a.gamma},
          {"theta_per_day", a.theta_per_day},
          {"vega_per_point", a.vega_per_point},
          {"rho_per_point", a.rho_per_point},
          {"extrinsic_per_share", a.extrinsic_per_share},
          {"extrinsic_per_month", a.extrinsic_per_month},
          {"breakeven_move_pct", a.breakeven_move_pct},
          {"leverage", a.leverage},
          {"probability_of_profit", a.probability_of_profit},
          {"probability_at_targets", a.probability_at_targets},
          {"expected_profit", a.expected_profit},
          {"cost_at_ask", or_null(a.cost_at_ask)},
          {"breakeven_at_ask", or_null(a.breakeven_at_ask)},
          {"stock_equivalent_cost", a.stock_equivalent_cost},
          {"same_money_shares", a.same_money_shares},
          {"notes", a.notes}};
}

}  // namespace

json result_json(const leap::LeapResult& result,
                 const std::optional<leap::PositionAnalysis>& analysis) {
  // All six keys are set at the start, with null for the parts that may be absent. Assigning to an
  // existing key below replaces its value and keeps its position, so the key order does not depend
  // on which parts are present.
  json out = {{"symbol", result.symbol}, {"current_price", result.current_price},
              {"error", result.error},   {"setup", nullptr},
              {"references", nullptr},   {"analysis", nullptr}};
  if (result.setup) out["setup"] = setup_json(*result.setup);
  // Absent references stay null, while a present but empty list becomes [], so a reader can tell
  // the two apart.
  if (result.references) {
    json list = json::array();
    for (const auto& reference : *result.references) list.push_back(reference_json(reference));
    out["references"] = std::move(list);
  }
  if (analysis) out["analysis"] = analysis_json(*analysis);
  return out;
}

json comparison_json(const leap::LeapComparison& comparison) {
  // An array from the start, so a comparison without rows gives [] and a reader can loop over it
  // without a null check.
  json rows = json::array();
  for (const auto& row : comparison.rows) {
    // The contract's own figures sit directly in the row and the model's figures under "analysis",
    // with the same keys as in result_json.
    rows.push_back({{"expiration", row.expiration},
                    {"dte", row.dte},
                    {"strike", row.strike},
                    {"premium", row.premium},
                    {"bid", row.bid},
                    {"ask", row.ask},
                    {"implied_vol", row.implied_vol},
                    {"open_interest", or_null(row.open_interest)},
                    {"volume", or_null(row.volume)},
                    {"spread_pct", or_null(row.spread_pct)},
                    {"analysis", analysis_json(row.analysis)}});
  }
  return {{"symbol", comparison.symbol},
          {"current_price", comparison.current_price},
          {"message", comparison.message},
          {"rows", std::move(rows)}};
}

// Indents by two spaces and leaves characters outside ASCII as UTF-8. The library's default
// handler would throw on invalid UTF-8; this one writes U+FFFD instead. A NaN or infinite number
// is written as null.
std::string json_text(const nlohmann::ordered_json& value) {
  // A symbol typed with bytes that are not UTF-8 must not stop the output.
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace leap_cli
