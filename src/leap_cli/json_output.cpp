/*
 * Converts the results of a listing, an evaluation or a comparison into JSON and writes JSON as
 * text. result_json and comparison_json are the two entry points, and both use the same helpers
 * for quote quality and analysis, so these parts have the same shape wherever they occur. The
 * ordered JSON type keeps keys in the order they are inserted, which makes the order of the
 * initialisers and assignments the order of the output.
 */
#include "json_output.hpp"

#include <leap/figures.hpp>
#include <type_traits>
#include <variant>

namespace leap_cli {
namespace {

using json = nlohmann::ordered_json;

// An absent figure is null, so every key is always there.
template <typename T>
json or_null(const std::optional<T>& value) {
  // Both branches are spelled as json because the conditional operator needs a common type.
  return value ? json(*value) : json(nullptr);
}

// How far the call's quote can be trusted; null for a call without one.
json quality_json(const std::optional<leap::QuoteQuality>& quality) {
  if (!quality) return nullptr;
  const auto& q = *quality;
  // Starts as an array so that a quote without flags gives an empty list, not null.
  json flags = json::array();
  for (const auto name : leap::flag_names(q)) flags.push_back(std::string(name));
  // The premium source is a plain string rather than an optional, so its empty value is turned
  // into null by hand to match the other absent figures.
  return {{"live_quote", q.live_quote},
          {"premium_source", q.premium_source.empty() ? json(nullptr) : json(q.premium_source)},
          {"last_trade", or_null(q.last_trade)},
          {"last_trade_age_days", or_null(q.last_trade_age_days)},
          {"chain_iv", q.chain_iv},
          {"solved_iv", or_null(q.solved_iv)},
          {"model_iv", or_null(q.model_iv)},
          {"model_iv_source", or_null(q.model_iv_source)},
          {"flags", std::move(flags)}};
}

json targets_json(const std::vector<leap::PriceTarget>& targets) {
  // An explicit array keeps an empty list of targets as [] in the output; a default json value
  // would be null.
  json list = json::array();
  for (const auto& t : targets) {
    list.push_back({{"gain", t.gain}, {"target_price", t.target_price}, {"profit", t.profit}});
  }
  return list;
}

json setup_json(const leap::LeapSetup& s) {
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
          {"spread_pct", or_null(s.spread_pct)},
          {"quality", quality_json(s.quality)}};
}

json reference_json(const leap::LeapReference& r) {
  return {{"expiration", r.expiration},
          {"dte", r.dte},
          {"strike", r.strike},
          {"premium", r.premium},
          {"bid", r.bid},
          {"ask", r.ask},
          {"implied_vol", r.implied_vol},
          {"quality", quality_json(r.quality)}};
}

// Every figure of the table that has a key, in its order; a figure of each price target is
// the list of its values.
json analysis_json(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
  // An object from the start, filled from the table of figures: a figure added there with a key
  // shows up here without a change to this function.
  json out = json::object();
  for (const auto& figure : leap::position_figures()) {
    if (figure.key.empty()) continue;
    const std::string key(figure.key);
    // A figure that is not per target gives one value, or null when it is absent.
    if (!figure.per_target) {
      out[key] = or_null(leap::figure_value(figure, {setup, a}));
      continue;
    }
    // Null says that the position was not priced, where an empty list would only say that there
    // are no values.
    if (figure.model && !a.priced) {
      out[key] = nullptr;
      continue;
    }
    json list = json::array();
    // The loop has no bound of its own and ends at the first index without a value. With two
    // targets, indexes 0 and 1 add values and index 2 ends it. The figures must therefore return
    // nothing past the last target, and a gap would cut the list short.
    for (std::size_t i = 0;; ++i) {
      const auto value = leap::figure_value(figure, {setup, a, i});
      if (!value) break;
      list.push_back(*value);
    }
    out[key] = std::move(list);
  }
  out["notes"] = a.notes;
  return out;
}

json value_json(const leap::FigureValue& value) {
  // Picks the conversion by the type held: the empty alternative becomes null, and any other is
  // stored as its own JSON type, so numbers stay numbers.
  return std::visit(
      [](const auto& held) -> json {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return nullptr;
        } else {
          return held;
        }
      },
      value);
}

json row_json(const leap::ComparedCall& row, bool pick) {
  json out = json::object();
  // Takes only the figures whose source is the row itself; the others in the table are skipped,
  // and the analysis goes under its own key below.
  for (const auto& figure : leap::comparison_figures()) {
    if (figure.source == leap::FigureSource::row)
      out[std::string(figure.key)] = value_json(figure.value(row));
  }
  // Only the comparison's own figures: a row has no setup to speak of.
  leap::LeapSetup setup{};
  out["analysis"] = analysis_json(setup, row.analysis);
  out["quality"] = quality_json(row.quality);
  out["pick"] = pick;
  return out;
}

}  // namespace

json result_json(const leap::LeapResult& result,
                 const std::optional<leap::PositionAnalysis>& analysis) {
  // Every key is set up front, with null for the parts that may be missing. The assignments below
  // then replace values in place, so neither the set of keys nor their order depends on the
  // result.
  json out = {{"symbol", result.symbol},
              {"current_price", result.current_price},
              {"error", result.error},
              {"setup", nullptr},
              {"references", nullptr},
              {"analysis", nullptr},
              {"market_state", or_null(result.market_state)}};
  if (result.setup) out["setup"] = setup_json(*result.setup);
  // A present but empty list of references becomes [], while null means that the result carries no
  // list at all.
  if (result.references) {
    json list = json::array();
    for (const auto& reference : *result.references) list.push_back(reference_json(reference));
    out["references"] = std::move(list);
  }
  // The figures are computed from the setup and the analysis together, so an analysis without a
  // setup stays null.
  if (analysis && result.setup) out["analysis"] = analysis_json(*result.setup, *analysis);
  return out;
}

json comparison_json(const leap::LeapComparison& comparison) {
  json rows = json::array();
  // The pick is chosen once over all rows and then compared with each row's index, so at most one
  // row carries a true "pick".
  const auto pick = leap::stock_like_pick(comparison.rows);
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    rows.push_back(row_json(comparison.rows[i], pick == i));
  }
  return {{"symbol", comparison.symbol},
          {"current_price", comparison.current_price},
          {"message", comparison.message},
          {"rows", std::move(rows)},
          {"market_state", or_null(comparison.market_state)}};
}

// Indents by two spaces and writes characters beyond ASCII as UTF-8 instead of escapes. The
// replace handler puts U+FFFD in place of ill-formed bytes; with the library's default handler,
// dump would throw on them.
std::string json_text(const nlohmann::ordered_json& value) {
  // A symbol typed with bytes that are not UTF-8 must not stop the output.
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace leap_cli
