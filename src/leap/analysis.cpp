#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>

#include "leap_common/black_scholes.hpp"
#include "leap_detail/messages.hpp"

namespace leap {
namespace {

constexpr double kDaysPerYear = 365.0;
constexpr double kDaysPerMonth = 30.4375;  // 365.25 / 12

bool finite_setup(const LeapSetup& s, const AnalysisOptions& options) {
  bool finite = std::isfinite(s.current_price) && std::isfinite(s.strike) &&
                std::isfinite(s.implied_vol) && std::isfinite(s.premium) &&
                std::isfinite(s.breakeven) && std::isfinite(s.total_cost) &&
                std::isfinite(options.dividend_yield);
  for (const auto& target : s.target_profits) finite = finite && std::isfinite(target.target_price);
  return finite;
}

// Per share, before scaling to the position: the model's figures where it has volatility, time
// and positive prices, else their limits with the stock growing at r - q without uncertainty.
struct ModelFigures {
  CallFigures call;
  double forward = 0.0;  // the certain price at expiry, for the limits
  // When false, forward alone decides the probabilities; when true, forward stays 0 and is not
  // read.
  bool lognormal = false;
};

ModelFigures model_figures(const CallInputs& in, std::vector<std::string>& notes) {
  ModelFigures m;
  if (in.stock > 0 && in.strike > 0 && in.volatility > 0 && in.years > 0) {
    m.call = black_scholes_call(in);
    m.lognormal = true;
    return m;
  }
  // Only intrinsic value is left at expiry: stock 120 against strike 100 gives value 20 and delta
  // 1, while a stock exactly at the strike gives delta 0. Returning here means the volatility and
  // price notes are not added as well.
  if (in.years <= 0) {
    notes.emplace_back(messages::NOTE_NO_TIME_TO_EXPIRY);
    m.forward = in.stock;
    m.call.value = std::max(in.stock - in.strike, 0.0);
    m.call.delta = in.stock > in.strike ? 1.0 : 0.0;
    return m;
  }
  if (in.volatility <= 0) {
    notes.emplace_back(messages::NOTE_NO_VOLATILITY);
  }
  if (in.stock <= 0 || in.strike <= 0) {
    notes.emplace_back(messages::NOTE_NO_POSITIVE_PRICE);
  }
  const double stock_discount = std::exp(-in.dividend_yield * in.years);
  const double strike_discount = std::exp(-in.rate * in.years);
  const double stock_part = in.stock * stock_discount;
  const double strike_part = in.strike * strike_discount;
  m.forward = in.stock * std::exp((in.rate - in.dividend_yield) * in.years);
  // With stock 100, strike 90, a rate of 4%, no yield and one year, the value is 100 - 90 * 0.9608
  // = 13.53. When the strike part is the larger, the call keeps its default figures.
  if (stock_part > strike_part) {
    m.call.value = stock_part - strike_part;
    m.call.delta = stock_discount;
    // Change in value per year as time passes, so the sign is opposite to the derivative by years
    // left.
    m.call.theta = -in.rate * strike_part + in.dividend_yield * stock_part;
    m.call.rho = in.strike * in.years * strike_discount;
  }
  return m;
}

// P(S_T > level), or P(S_T >= level): the same under a continuous law; certain otherwise.
double probability_beyond(const ModelFigures& m, const CallInputs& in, double level,
                          bool or_equal) {
  // Without a distribution the answer is 0 or 1, so equality matters: a forward of 100 reaches a
  // target of 100 but does not lie beyond a breakeven of 100.
  if (!m.lognormal) {
    return (or_equal ? m.forward >= level : m.forward > level) ? 1.0 : 0.0;
  }
  // A lognormal price is always above zero, and a level at or below zero has no logarithm to work
  // with.
  if (level <= 0) return 1.0;
  return probability_above(in, level);
}

// The volatility in percent the model prices the setup at; the chain's when nothing better is
// known, so a position that has no volatility at all still has a chart.
double priced_volatility(const LeapSetup& setup, double dividend_yield) {
  return model_iv(setup, {dividend_yield}).value_or(setup.implied_vol);
}

// `volatility_pct` as priced_volatility gives it, read once by the caller.
CallInputs call_inputs(const LeapSetup& setup, double stock, int days_left, double volatility_pct,
                       double dividend_yield) {
  CallInputs in;
  in.stock = stock;
  in.strike = setup.strike;
  in.years = std::max(days_left, 0) / kDaysPerYear;
  in.volatility = volatility_pct / 100.0;
  in.rate = ANALYSIS_RISK_FREE_RATE;
  in.dividend_yield = dividend_yield;
  return in;
}

// The position's profit at one price and date, the volatility already chosen.
double profit_at(const LeapSetup& setup, double stock_price, int days_left, double volatility_pct,
                 double dividend_yield) {
  const CallInputs in = call_inputs(setup, stock_price, days_left, volatility_pct, dividend_yield);
  std::vector<std::string> unused_notes;
  const double value = model_figures(in, unused_notes).call.value;
  // In this order, so the chart's cells keep their cents.
  const double profit = value * SHARES_PER_CONTRACT * setup.contracts - setup.total_cost;
  // Rounding error far out of the money can leave the value a hair below zero.
  return std::max(profit, -setup.total_cost);
}

}  // namespace

std::optional<double> model_iv(const LeapSetup& setup, const AnalysisOptions& options) {
  if (!setup.quality) return setup.implied_vol;
  const QuoteQuality& q = *setup.quality;
  // A volatility solved without dividends is solved again with them.
  if (q.model_iv_source == "solved" && options.dividend_yield != 0.0) {
    const auto solved = solve_implied_vol(setup.premium, setup.current_price, setup.strike,
                                          setup.dte, options.dividend_yield);
    if (!solved) return std::nullopt;
    return *solved * 100.0;
  }
  return q.model_iv;
}

double model_call_value(double stock, double strike, double years, double volatility,
                        double dividend_yield) {
  std::vector<std::string> unused_notes;
  return model_figures({.stock = stock,
                        .strike = strike,
                        .years = years,
                        .volatility = volatility,
                        .rate = ANALYSIS_RISK_FREE_RATE,
                        .dividend_yield = dividend_yield},
                       unused_notes)
      .call.value;
}

double position_profit(const LeapSetup& setup, double stock_price, int days_left,
                       const AnalysisOptions& options) {
  return profit_at(setup, stock_price, days_left, priced_volatility(setup, options.dividend_yield),
                   options.dividend_yield);
}

double same_money_profit(const PositionAnalysis& analysis, const LeapSetup& setup,
                         double stock_price) {
  return analysis.same_money_shares * (stock_price - setup.current_price);
}

PositionAnalysis analyze_setup(const LeapSetup& setup, const AnalysisOptions& options) {
  PositionAnalysis a;
  if (!finite_setup(setup, options)) {
    a.probability_at_targets.assign(setup.target_profits.size(), 0.0);
    a.notes.emplace_back(messages::NOTE_NOT_A_NUMBER);
    return a;
  }

  const double shares = static_cast<double>(SHARES_PER_CONTRACT) * setup.contracts;
  const double price = setup.current_price;
  a.model_iv = model_iv(setup, options);
  a.priced = a.model_iv.has_value();
  const CallInputs in = call_inputs(setup, price, setup.dte, a.model_iv.value_or(setup.implied_vol),
                                    options.dividend_yield);
  const ModelFigures m = model_figures(in, a.notes);
  if (!a.priced) {
    // The chain's volatility is no market figure: what the model says at it is not told.
    std::erase(a.notes, std::string(messages::NOTE_NO_VOLATILITY));
    a.notes.emplace_back(messages::NOTE_NO_MODEL_VOLATILITY);
  }
  a.model_value = m.call.value;
  a.model_edge = m.call.value - setup.premium;
  a.delta = shares * m.call.delta;
  a.gamma = shares * m.call.gamma;
  a.theta_per_day = shares * m.call.theta / kDaysPerYear;
  a.vega_per_point = shares * m.call.vega / 100.0;
  a.rho_per_point = shares * m.call.rho / 100.0;

  a.extrinsic_per_share = setup.premium - std::max(price - setup.strike, 0.0);
  if (setup.dte <= 0) {
    a.notes.emplace_back(messages::NOTE_NO_DAYS_LEFT);
  }
  const double months = std::max(setup.dte, 1) / kDaysPerMonth;
  a.extrinsic_per_month = a.extrinsic_per_share * shares / months;

  if (price > 0) {
    a.breakeven_move_pct = (setup.breakeven - price) / price * 100.0;
  }
  if (setup.total_cost > 0) {
    a.leverage = a.delta * price / setup.total_cost;
  } else {
    a.notes.emplace_back(messages::NOTE_NOTHING_PAID);
  }

  a.probability_of_profit = probability_beyond(m, in, setup.breakeven, false);
  a.probability_at_targets.reserve(setup.target_profits.size());
  for (const auto& target : setup.target_profits) {
    a.probability_at_targets.push_back(probability_beyond(m, in, target.target_price, true));
  }
  a.expected_profit = (std::exp(in.rate * in.years) * m.call.value - setup.premium) * shares;
  if (setup.ask > 0) {
    a.cost_at_ask = setup.ask * shares;
    a.breakeven_at_ask = setup.strike + setup.ask;
  }
  a.stock_equivalent_cost = a.delta * price;
  if (price > 0) a.same_money_shares = setup.total_cost / price;
  return a;
}

std::vector<PayoffCurve> payoff_curves(const LeapSetup& setup, const std::vector<int>& days_left,
                                       const std::vector<double>& prices,
                                       const AnalysisOptions& options) {
  // One volatility for every point: a solved one may take a solve to find.
  const double volatility = priced_volatility(setup, options.dividend_yield);
  std::vector<PayoffCurve> curves;
  curves.reserve(days_left.size());
  for (const int days : days_left) {
    PayoffCurve curve{days, {}};
    curve.profits.reserve(prices.size());
    for (const double price : prices) {
      curve.profits.push_back(profit_at(setup, price, days, volatility, options.dividend_yield));
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

}  // namespace leap
