#include <array>
#include <leap/figures.hpp>
#include <leap/liquidity.hpp>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

using N = Notation;

constexpr FigureFormat kMoney{FigureKind::money, 2};
constexpr FigureFormat kSignedMoney{FigureKind::signed_money, 2};
constexpr FigureFormat kShares{FigureKind::number, 1};

const std::string kDash = "\u2014";

std::string money(double value, N n) {
  return format_figure(value, kMoney, n);
}
std::string signed_money(double value, N n) {
  return format_figure(value, kSignedMoney, n);
}
std::string shares(double value, N n) {
  return format_figure(value, kShares, n) + " shares";
}

double position_shares(const LeapSetup& setup) {
  return static_cast<double>(SHARES_PER_CONTRACT) * setup.contracts;
}

const PriceTarget* target_of(const FigureContext& c) {
  return c.target < c.setup.target_profits.size() ? &c.setup.target_profits[c.target] : nullptr;
}

// ---- Texts that say more than the number alone.

std::string model_value_text(const FigureContext& c, N n) {
  const auto& a = c.analysis;
  if (n == N::terminal) {
    return money(a.model_value, n) + " per share vs premium " + money(c.setup.premium, n) +
           " (edge " + signed_money(a.model_edge, n) + ")";
  }
  return money(a.model_value, n) + " per share vs " + money(c.setup.premium, n) +
         " premium, a difference of " + signed_money(a.model_edge, n);
}

std::string delta_text(const FigureContext& c, N n) {
  // The terminal writes the sign, as the other Greeks' lines do.
  if (n == N::terminal) {
    return format_figure(c.analysis.delta, {FigureKind::signed_number, 1}, n) + " shares";
  }
  return shares(c.analysis.delta, n);
}

// The terminal's label names the unit; the window's value does.
template <double PositionAnalysis::*Field>
std::string greek_text(const FigureContext& c, N n, const char* unit) {
  const std::string value = signed_money(c.analysis.*Field, n);
  return n == N::terminal ? value : value + " " + unit;
}
std::string theta_text(const FigureContext& c, N n) {
  return greek_text<&PositionAnalysis::theta_per_day>(c, n, "per day");
}
std::string vega_text(const FigureContext& c, N n) {
  return greek_text<&PositionAnalysis::vega_per_point>(c, n, "per point of volatility");
}
std::string rho_text(const FigureContext& c, N n) {
  return greek_text<&PositionAnalysis::rho_per_point>(c, n, "per point of the rate");
}

std::string target_probability_text(const FigureContext& c, N n) {
  if (c.target >= c.analysis.probability_at_targets.size()) return kDash;
  std::string text =
      format_figure(c.analysis.probability_at_targets[c.target], {FigureKind::probability, 1}, n);
  if (const PriceTarget* target = target_of(c)) {
    text += " (stock at " + money(target->target_price, n) + ")";
  }
  return text;
}

std::string cost_at_mid_text(const FigureContext& c, N n) {
  return money(c.setup.total_cost, n) + " at " + money(c.setup.premium, n) + " per share";
}

std::string cost_at_ask_text(const FigureContext& c, N n) {
  const auto& a = c.analysis;
  if (n == N::terminal) {
    if (!a.cost_at_ask || !a.breakeven_at_ask) return {};
    return money(*a.cost_at_ask, n) + ", breakeven " + money(*a.breakeven_at_ask, n);
  }
  if (!a.cost_at_ask) return "no ask quoted";
  return money(*a.cost_at_ask, n) + ", " + signed_money(*a.cost_at_ask - c.setup.total_cost, n) +
         " over the midpoint";
}

std::string breakeven_at_ask_text(const FigureContext& c, N n) {
  const auto& b = c.analysis.breakeven_at_ask;
  return b ? money(*b, n) + " per share" : kDash;
}

std::string spread_text_of(const FigureContext& c, N n) {
  const auto& s = c.setup;
  if (!s.spread_pct) return "no bid and ask quoted";
  return format_figure(*s.spread_pct, {FigureKind::percent, 1}, n) + " of the premium (" +
         money((s.ask - s.bid) * position_shares(s), n) + " on the position)";
}

std::string count_text(std::optional<std::int64_t> count, const char* absent) {
  return count ? *open_interest_text(count) : std::string(absent);
}

std::string open_interest_text_of(const FigureContext& c, N) {
  const auto& s = c.setup;
  std::string text =
      s.open_interest ? count_text(s.open_interest, "") + " contracts open" : "not given";
  if (s.volume) text += ", " + count_text(s.volume, "") + " traded today";
  return text;
}

// Open interest, volume and spread in one line, "n/a" where the service gave none, and the
// reasons when the call is hard to trade.
std::string liquidity_text(const FigureContext& c, N) {
  const auto& s = c.setup;
  std::string text = "open interest " + count_text(s.open_interest, "n/a") + ", volume " +
                     count_text(s.volume, "n/a") + ", spread " +
                     (s.spread_pct ? *spread_text(s.spread_pct) + " of the premium" : "n/a");
  const std::string reasons = liquidity_reasons(s.open_interest, s.spread_pct);
  if (!reasons.empty()) text += " \u26A0 " + reasons;
  return text;
}

std::optional<std::string> spread_warning(const FigureContext& c) {
  return liquidity_warnings(std::nullopt, c.setup.spread_pct).spread;
}
std::optional<std::string> open_interest_warning(const FigureContext& c) {
  return liquidity_warnings(c.setup.open_interest, std::nullopt).open_interest;
}

std::string stock_equivalent_text(const FigureContext& c, N n) {
  const auto& a = c.analysis;
  if (n == N::terminal) {
    return money(a.stock_equivalent_cost, n) + " (" + shares(a.delta, n) + ")";
  }
  return money(a.stock_equivalent_cost, n) + " for " + shares(a.delta, n);
}

std::string same_money_text(const FigureContext& c, N n) {
  const std::string text = shares(c.analysis.same_money_shares, n);
  return n == N::terminal ? text : text + " for " + money(c.setup.total_cost, n);
}

std::string against_shares_text(const FigureContext& c, N n) {
  const PriceTarget* target = target_of(c);
  if (!target) return kDash;
  const double in_shares = same_money_profit(c.analysis, c.setup, target->target_price);
  return "call " + signed_money(target->profit, n) + ", shares " + signed_money(in_shares, n);
}

// ---- The values, for the JSON and for sorting.

template <double PositionAnalysis::*Field>
std::optional<double> field(const FigureContext& c) {
  return c.analysis.*Field;
}
template <std::optional<double> PositionAnalysis::*Field>
std::optional<double> optional_field(const FigureContext& c) {
  return c.analysis.*Field;
}
std::optional<double> target_probability(const FigureContext& c) {
  const auto& list = c.analysis.probability_at_targets;
  if (c.target >= list.size()) return std::nullopt;
  return list[c.target];
}
std::optional<double> total_cost(const FigureContext& c) {
  return c.setup.total_cost;
}
std::optional<double> spread_pct(const FigureContext& c) {
  return c.setup.spread_pct;
}
std::optional<double> open_interest(const FigureContext& c) {
  if (!c.setup.open_interest) return std::nullopt;
  return static_cast<double>(*c.setup.open_interest);
}
std::optional<double> against_shares(const FigureContext& c) {
  const PriceTarget* target = target_of(c);
  if (!target) return std::nullopt;
  return same_money_profit(c.analysis, c.setup, target->target_price);
}

using G = FigureGroup;
using K = FigureKind;

// In the order of the JSON's "analysis" object.
const std::array<PositionFigure, 23> kFigures = {{
    {"model_value", "model_value", "Model value", "Model value:", "per share",
     "The model's value of the call per share next to the premium paid; above it, the call "
     "is cheap by the model.",
     kMoney, G::position, 1, 5, false, field<&PositionAnalysis::model_value>, model_value_text,
     nullptr, true},
    {"model_edge", "", "Model edge", "", "per share",
     "The model's value less the premium, per share; positive: cheap by the model.", kSignedMoney,
     G::none, 0, 0, false, field<&PositionAnalysis::model_edge>, nullptr, nullptr, true},
    {"delta", "delta", "Delta", "Delta:", "shares",
     "Shares of stock the position moves like: its dollar change for a $1 rise in the stock.",
     kShares, G::greeks, 1, 1, false, field<&PositionAnalysis::delta>, delta_text, nullptr, true},
    {"gamma",
     "gamma",
     "Gamma",
     "",
     "shares per $1",
     "How many shares the delta gains for a $1 rise in the stock.",
     {K::number, 2},
     G::greeks,
     2,
     0,
     false,
     field<&PositionAnalysis::gamma>,
     nullptr,
     nullptr,
     true},
    {"theta_per_day", "theta", "Theta", "Theta per day:", "per day",
     "What the position loses in a calendar day with the stock and volatility unchanged.",
     kSignedMoney, G::greeks, 3, 2, false, field<&PositionAnalysis::theta_per_day>, theta_text,
     nullptr, true},
    {"vega_per_point", "vega", "Vega", "Vega per IV point:", "per point of volatility",
     "What the position gains when implied volatility rises by one point.", kSignedMoney, G::greeks,
     4, 3, false, field<&PositionAnalysis::vega_per_point>, vega_text, nullptr, true},
    {"rho_per_point", "rho", "Rho", "", "per point of the rate",
     "What the position gains when the interest rate rises by one point.", kSignedMoney, G::greeks,
     5, 0, false, field<&PositionAnalysis::rho_per_point>, rho_text, nullptr, true},
    {"extrinsic_per_share", "", "Time value per share", "", "per share",
     "The premium above the intrinsic value, per share.", kMoney, G::none, 0, 0, false,
     field<&PositionAnalysis::extrinsic_per_share>},
    {"extrinsic_per_month", "extrinsic_per_month", "Time value per month", "", "per month",
     "The premium above the intrinsic value, spread over the months to expiry.", kMoney, G::costs,
     6, 0, false, field<&PositionAnalysis::extrinsic_per_month>},
    {"breakeven_move_pct",
     "breakeven_move",
     "Breakeven move",
     "",
     "",
     "How far the stock must rise by expiry for the position to break even.",
     {K::signed_percent, 1},
     G::position,
     3,
     0,
     false,
     field<&PositionAnalysis::breakeven_move_pct>},
    {"leverage",
     "leverage",
     "Leverage",
     "",
     "",
     "Dollars of stock exposure the position carries for each dollar paid.",
     {K::multiple, 1},
     G::position,
     4,
     0,
     false,
     field<&PositionAnalysis::leverage>,
     nullptr,
     nullptr,
     true},
    {"probability_of_profit",
     "probability_of_profit",
     "Probability of profit",
     "Probability of profit:",
     "",
     "The model's chance that the stock ends above the breakeven at expiry.",
     {K::probability, 1},
     G::probabilities,
     1,
     4,
     false,
     field<&PositionAnalysis::probability_of_profit>,
     nullptr,
     nullptr,
     true},
    {"probability_at_targets",
     "target",
     "Chance of +{gain} %",
     "",
     "",
     "The model's chance that the stock ends at least {gain} % above today's price at expiry.",
     {K::probability, 1},
     G::probabilities,
     2,
     0,
     true,
     target_probability,
     target_probability_text,
     nullptr,
     true},
    {"expected_profit", "expected_profit", "Expected profit", "", "",
     "The position's average profit at expiry when the stock grows at the rate less the "
     "dividend yield, so a fairly priced call shows a profit from that growth alone.",
     kSignedMoney, G::position, 2, 0, false, field<&PositionAnalysis::expected_profit>, nullptr,
     nullptr, true},
    {"cost_at_ask", "cost_at_ask", "Cost at the ask", "Cost at the ask:", "",
     "What the position costs when the order fills at the ask, as a market order does.", kMoney,
     G::costs, 2, 6, false, optional_field<&PositionAnalysis::cost_at_ask>, cost_at_ask_text},
    {"breakeven_at_ask", "breakeven_at_ask", "Breakeven at the ask", "", "per share",
     "The stock price at expiry that pays back a fill at the ask.", kMoney, G::costs, 3, 0, false,
     optional_field<&PositionAnalysis::breakeven_at_ask>, breakeven_at_ask_text},
    {"stock_equivalent_cost", "stock_equivalent", "Same exposure in shares",
     "Same exposure in stock:", "",
     "What the shares the position moves like (its delta) would cost at today's price.", kMoney,
     G::against_shares, 1, 8, false, field<&PositionAnalysis::stock_equivalent_cost>,
     stock_equivalent_text, nullptr, true},
    {"same_money_shares", "same_money_shares", "Same money in shares", "Same money in shares:",
     "shares", "The shares the position's cost would buy at today's price.", kShares,
     G::against_shares, 2, 9, false, field<&PositionAnalysis::same_money_shares>, same_money_text},
    // The setup's own figures, in the JSON's "setup"; shown beside the analysis.
    {"", "cost_at_mid", "Cost at the midpoint", "", "",
     "What the position costs at the midpoint premium, the price the report and the charts "
     "use.",
     kMoney, G::costs, 1, 0, false, total_cost, cost_at_mid_text},
    {"",
     "spread",
     "Spread",
     "",
     "",
     "The ask less the bid as a share of the premium: what a round trip gives up at once.",
     {K::percent, 1},
     G::costs,
     4,
     0,
     false,
     spread_pct,
     spread_text_of,
     spread_warning},
    {"",
     "open_interest",
     "Open interest",
     "",
     "",
     "Contracts open and traded today; few of them mean stale quotes and poor fills.",
     {K::count, 0},
     G::costs,
     5,
     0,
     false,
     open_interest,
     open_interest_text_of,
     open_interest_warning},
    {"",
     "",
     "Liquidity",
     "Liquidity:",
     "",
     "Open interest, volume and the spread of the call, and why it may be hard to trade.",
     {K::count, 0},
     G::none,
     0,
     7,
     false,
     nullptr,
     liquidity_text},
    {"", "vs_shares", "At +{gain} %", "", "",
     "The position's profit at expiry with the stock {gain} % above today's, next to the same "
     "money held in shares.",
     kSignedMoney, G::against_shares, 3, 0, true, against_shares, against_shares_text},
}};

std::string with_gain(std::string_view text, std::size_t target) {
  std::string out(text);
  const auto at = out.find("{gain}");
  if (at == std::string::npos) return out;
  const std::string gain =
      target < TARGET_GAINS.size() ? std::to_string(TARGET_GAINS[target]) : "?";
  return out.replace(at, 6, gain);
}

}  // namespace

std::string_view group_title(FigureGroup group) {
  switch (group) {
    case FigureGroup::position:
      return "Position";
    case FigureGroup::greeks:
      return "Greeks";
    case FigureGroup::probabilities:
      return "Probabilities";
    case FigureGroup::costs:
      return "Costs";
    case FigureGroup::against_shares:
      return "Against shares";
    case FigureGroup::none:
      break;
  }
  return {};
}

std::span<const PositionFigure> position_figures() {
  return kFigures;
}

std::string figure_label(const PositionFigure& figure, std::size_t target) {
  return with_gain(figure.label, target);
}

std::string figure_explanation(const PositionFigure& figure, std::size_t target) {
  return with_gain(figure.explanation, target);
}

std::optional<double> figure_value(const PositionFigure& figure, const FigureContext& context) {
  if (figure.model && !context.analysis.priced) return std::nullopt;
  return figure.value ? figure.value(context) : std::nullopt;
}

std::string figure_text(const PositionFigure& figure, const FigureContext& context,
                        Notation notation) {
  if (figure.model && !context.analysis.priced) return std::string(UNPRICED_FIGURE);
  if (figure.text) return figure.text(context, notation);
  const auto value = figure_value(figure, context);
  if (!value) return notation == Notation::window ? kDash : "n/a";
  std::string text = format_figure(*value, figure.format, notation);
  if (!figure.unit.empty()) text += " " + std::string(figure.unit);
  return text;
}

}  // namespace leap
