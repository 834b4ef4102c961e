#ifndef LEAP_ANALYSIS_HPP
#define LEAP_ANALYSIS_HPP

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <leap/leap.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace leap {

// The model of the profit chart: Black-Scholes for a European call at a continuous rate of 4 %
// a year, the implied volatility held constant, 365 days a year.
inline constexpr double ANALYSIS_RISK_FREE_RATE = 0.04;

// Delta per contract (0 to 1) from which a call moves much like the stock; comparisons mark the
// call with the least time value per month among these.
inline constexpr double STOCK_LIKE_DELTA = 0.70;

// The largest dividend yield a front end takes, percent a year: far above any stock's, so only
// a typing error meets it.
inline constexpr double MAX_DIVIDEND_YIELD_PCT = 20.0;

struct AnalysisOptions {
  // Continuous dividend yield as a fraction (0.015 means 1.5 % a year).
  double dividend_yield = 0.0;
};

// What a position behaves like under the model. Every figure is an unrounded double; "position"
// means for all 100 x contracts shares, "per share" for one share.
struct PositionAnalysis {
  double model_value = 0.0;                    // per share: the model's value of the call today
  double model_edge = 0.0;                     // per share: model_value - premium; positive: cheap
  double delta = 0.0;                          // position, in shares of stock
  double gamma = 0.0;                          // position, shares per dollar of stock price
  double theta_per_day = 0.0;                  // position, dollars per calendar day
  double vega_per_point = 0.0;                 // position, dollars per point of implied volatility
  double rho_per_point = 0.0;                  // position, dollars per point of the rate
  double extrinsic_per_share = 0.0;            // premium - max(price - strike, 0)
  double extrinsic_per_month = 0.0;            // position: extrinsic value paid per 30.4375 days
  double breakeven_move_pct = 0.0;             // stock move to the breakeven, percent of the price
  double leverage = 0.0;                       // dollars of stock exposure per dollar paid
  double probability_of_profit = 0.0;          // P(price at expiry > breakeven), 0 to 1
  std::vector<double> probability_at_targets;  // P(price at expiry >= each target's price)
  double expected_profit = 0.0;                // position at expiry, under the model's law
  std::optional<double> cost_at_ask;       // position: ask x shares, paid when filled at the ask;
                                           // absent when the ask is not above 0
  std::optional<double> breakeven_at_ask;  // per share at expiry: strike + ask; absent likewise
  double stock_equivalent_cost = 0.0;      // dollars: delta (shares) x stock price
  double same_money_shares = 0.0;          // shares the total cost buys at the stock price
  std::vector<std::string> notes;          // where the model degenerates and limits were answered
  // The volatility in percent the figures were priced at (see model_iv). Without one the
  // figures that need a volatility are not priced: `priced` is false and they are not given.
  std::optional<double> model_iv;
  bool priced = true;
};

// The volatility in percent at which the model prices a setup: the quality's model IV (solved
// again with the dividend yield when it was solved from the premium), or the setup's
// implied_vol for a setup made by hand; none when the quotes support no volatility.
std::optional<double> model_iv(const LeapSetup& setup, const AnalysisOptions& options = {});

// The analysis of one setup. Pure: no market data, no clock. Never NaN for finite setups.
PositionAnalysis analyze_setup(const LeapSetup& setup, const AnalysisOptions& options = {});

// The model's value of one call per share: Black-Scholes at ANALYSIS_RISK_FREE_RATE where there
// is time, volatility and positive prices; else its limits, the intrinsic value at expiry and
// the discounted forward's excess over the strike without volatility. `volatility` and
// `dividend_yield` are fractions.
double model_call_value(double stock, double strike, double years, double volatility,
                        double dividend_yield = 0.0);

// The whole position's profit in dollars with the stock at `stock_price` per share and
// `days_left` days to expiry (0 or less: at expiry), in the model with the setup's implied
// volatility held; unrounded, never below -total_cost. The chart's cells, the payoff curves
// and the what-if all read this one function.
double position_profit(const LeapSetup& setup, double stock_price, int days_left,
                       const AnalysisOptions& options = {});

// What the position's money, held in shares instead (same_money_shares), gains with the stock
// at `stock_price`.
double same_money_profit(const PositionAnalysis& analysis, const LeapSetup& setup,
                         double stock_price);

// The profit of the whole position, in dollars, at each stock price (per share) with
// `days_left` days to expiry: 0 is expiry (intrinsic value), setup.dte is today. The chart's
// model (r = ANALYSIS_RISK_FREE_RATE, the implied volatility held) with the dividend yield given;
// unrounded, never below -total_cost. Pure.
struct PayoffCurve {
  int days_left = 0;
  std::vector<double> profits;  // one per price, in the order given
};
std::vector<PayoffCurve> payoff_curves(const LeapSetup& setup, const std::vector<int>& days_left,
                                       const std::vector<double>& prices,
                                       const AnalysisOptions& options = {});

// One listed call of a LEAP expiration, analysed as a one-contract position.
struct ComparedCall {
  std::string expiration;  // "YYYY-MM-DD", as listed
  int dte = 0;
  double strike = 0.0;       // listed strike, unrounded
  double premium = 0.0;      // usable premium per share, rounded to cents
  double bid = 0.0;          // unrounded, 0 when absent
  double ask = 0.0;          // unrounded, 0 when absent
  double implied_vol = 0.0;  // percent, one decimal
  PositionAnalysis analysis;
  std::optional<std::int64_t> open_interest;  // as in LeapSetup: absent when not usable
  std::optional<std::int64_t> volume;
  std::optional<double> spread_pct;  // ask - bid, percent of the premium
  // As in LeapSetup.
  std::optional<std::int64_t> last_trade_time;
  std::optional<QuoteQuality> quality;  // as in LeapSetup
};

// A comparison reads at most this many LEAP expirations, the nearest ones: more than any listed
// stock has, so only a faulty service meets the limit.
inline constexpr std::size_t MAX_COMPARED_EXPIRATIONS = 40;
// A comparison holds at most this many rows; the table stops there, in date and strike order.
inline constexpr std::size_t MAX_COMPARED_ROWS = 5000;

// Room for chains in flight, shared by comparisons that together may ask for no more than
// `count` chains at once (those of one window, say). Thread-safe.
class ChainSlots {
 public:
  explicit ChainSlots(int count) : free_(count) {}
  ChainSlots(const ChainSlots&) = delete;
  ChainSlots& operator=(const ChainSlots&) = delete;

  // Waits for room; false when `stop` was requested or `until` passed first.
  bool acquire(const std::stop_token& stop, std::chrono::steady_clock::time_point until);
  void release();
  // Chains in flight right now, for tests and status lines.
  int in_use() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any freed_;
  int free_;
  int used_ = 0;
};

struct CompareOptions {
  AnalysisOptions analysis;
  // Chains fetched at the same time, 1 to 4 (values outside are clamped).
  int max_chains_in_flight = 4;
  // The bounds of one comparison; see MAX_COMPARED_EXPIRATIONS and MAX_COMPARED_ROWS.
  std::size_t max_expirations = MAX_COMPARED_EXPIRATIONS;
  std::size_t max_rows = MAX_COMPARED_ROWS;
  // Once requested, the comparison asks for nothing more, its requests end at their next check
  // and it returns what it has.
  std::stop_token stop;
  // When given, every chain request also holds one of these slots while it runs.
  std::shared_ptr<ChainSlots> chain_slots;
};

// The usable calls of the LEAP expirations with a strike from half to one and a half times the
// stock price, one row per strike of an expiration (the first listed), rows in date order, then
// strike order, within the bounds of CompareOptions. Each listed date counts once.
//
// The message is empty when every LEAP expiration was read. With rows it says what is missing
// ("8 of 10 LEAP expirations read; 2 not answered in time"): a partial answer. Without rows it
// is the data problem, with the texts of list_leap_expirations.
struct LeapComparison {
  std::string symbol;
  double current_price = 0.0;
  std::vector<ComparedCall> rows;
  std::string message;
  std::size_t leap_expirations = 0;  // distinct LEAP expirations listed
  std::size_t expirations_read = 0;  // of those, the ones whose rows are all in `rows`
  // As in LeapResult.
  std::optional<std::string> market_state;
};

// Whether a comparison with rows left some of them out (the message says what).
inline bool is_partial(const LeapComparison& comparison) {
  return !comparison.rows.empty() && !comparison.message.empty();
}

// Normalises the symbol, reads today's local date once, blocks while it asks the market data.
// May be called from any thread.
LeapComparison compare_leaps(std::string_view symbol, const CompareOptions& options = {});

// The delta of one compared contract per share (0 to 1): 0.70 moves like 70 shares.
inline double delta_per_contract(const ComparedCall& call) {
  return call.analysis.delta / SHARES_PER_CONTRACT;
}

// Delta per share of one contract as comparisons show it, rounded to two decimals; the stock-like
// rules compare this figure, so a row that reads 0.70 counts as 0.70.
double shown_delta(const ComparedCall& call);

// Whether the row's quote is live: its quality's verdict, or for a row made by hand a bid and an
// ask above 0 and not crossed.
bool live_quote(const ComparedCall& call);
// Whether a buyer could really trade the row near its quote: priced by the model, a live quote,
// and neither thin nor wide by the liquidity rule.
bool tradable(const ComparedCall& call);

// The stock-like pick: the index of the row whose time value costs least per month among the
// tradable rows of shown delta STOCK_LIKE_DELTA or more, the first of equals; none when no row
// qualifies.
std::optional<std::size_t> stock_like_pick(const std::vector<ComparedCall>& rows);

// The comparison as a table for an 80-column terminal, one block per expiration, the stock-like
// pick marked with "*"; lines joined by line feeds. A comparison with a message gives its error
// line.
std::string format_comparison(const LeapComparison& comparison);

}  // namespace leap

#endif  // LEAP_ANALYSIS_HPP
