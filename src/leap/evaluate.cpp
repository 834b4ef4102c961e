/*
 * Looks up one listed call and works out what a position in it costs and earns. evaluate_leap_on
 * checks the date, contract count and strike before asking for any market data, then fetches the
 * price, the expirations and the call chain in turn, and stops with an error result at the first
 * step that fails. The matching row goes through compute_setup for the arithmetic, and the
 * remaining quote details are added afterwards.
 */
#include <algorithm>
#include <cmath>
#include <leap/leap.hpp>
#include <string>

#include "leap_common/dates.hpp"
#include "leap_common/log.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/entry_points.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/quotes.hpp"
#include "leap_detail/setup_arithmetic.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

// Strikes are doubles, so they are matched by distance: a request for 152.50005 finds 152.5, one
// for 152.51 does not.
constexpr double kStrikeTolerance = 0.0001;
constexpr std::array<int, 3> kBreakevenGains = {10, 25, 50};

// The price stays 0 for failures that come before a quote is known; later ones pass the real
// price. The setup is left unset.
LeapResult failure(const std::string& symbol, std::string_view error, double price = 0.0) {
  LeapResult result;
  result.symbol = symbol;
  result.current_price = price;
  result.error = std::string(error);
  return result;
}

}  // namespace

// The position arithmetic, in the documented order of operations.
LeapSetup compute_setup(const std::string& symbol, double price, std::string_view expiration,
                        int dte, double strike, const Premium& quote, double implied_vol,
                        int contracts) {
  // Open interest, volume, spread, as-of date, last trade time and quality are not set here;
  // evaluate_leap_on fills them in.
  LeapSetup s{};
  s.symbol = symbol;
  s.current_price = price;
  s.expiration = std::string(expiration);
  s.dte = dte;
  s.strike = strike;
  s.premium = quote.premium;
  s.bid = quote.bid;
  s.ask = quote.ask;
  s.implied_vol = implied_vol;
  s.contracts = contracts;
  const double premium = quote.premium;
  // With price 105, strike 100, premium 12.5 and 2 contracts of 100 shares: cost 2500, breakeven
  // 112.5, intrinsic value 1000, time value 1500 and cost_pct 11.9. The price is a divisor below,
  // so it must not be 0.
  s.total_cost = round_to(premium * SHARES_PER_CONTRACT * contracts, 2);
  s.breakeven = round_to(strike + premium, 2);
  s.intrinsic_value = round_to(std::max(price - strike, 0.0) * SHARES_PER_CONTRACT * contracts, 2);
  // Taken from the rounded amounts so that the parts add up to the cost. It is negative when the
  // premium is below the intrinsic value.
  s.time_value = round_to(s.total_cost - s.intrinsic_value, 2);
  s.cost_pct = round_to(premium / price * 100, 1);

  for (int gain : TARGET_GAINS) {
    const double factor = 1 + gain / 100.0;
    const double target = round_to(price * factor, 2);
    const double raw = (target - strike - premium) * SHARES_PER_CONTRACT * contracts;
    // A buyer cannot lose more than was paid. With price 80, strike 100, premium 12.5 and one
    // contract of 100 shares, a 10% gain gives a target of 88 and a raw result of -2450, which is
    // raised to -1250.
    s.target_profits.push_back({gain, target, round_to(std::max(raw, -s.total_cost), 2)});
  }
  // These gains are measured from the breakeven, not from the current price, so no floor on the
  // loss is applied. A breakeven of 112.5 plus 10% is 123.75, a profit of 1125 on 100 shares.
  for (int gain : kBreakevenGains) {
    const double factor = 1 + gain / 100.0;
    const double target = round_to(s.breakeven * factor, 2);
    const double profit =
        round_to((target - strike - premium) * SHARES_PER_CONTRACT * contracts, 2);
    s.profitable_scenarios.push_back({gain, target, profit});
  }
  return s;
}

LeapResult evaluate_leap_on(std::string_view raw_symbol, double strike, std::string_view expiration,
                            int contracts, Date today) {
  // Named so that it lives until the function returns; an unnamed temporary would be destroyed on
  // this line.
  const CallDeadline deadline;
  const std::string symbol = normalize_symbol(raw_symbol);

  const auto expiry = parse_date(expiration);
  if (!expiry) return failure(symbol, messages::EXPIRY_NOT_A_DATE);
  const int dte = days_between(today, *expiry);
  // An expiration today gives 0 days and is refused as well.
  if (dte <= 0) return failure(symbol, messages::EXPIRY_NOT_IN_FUTURE);
  if (contracts < MIN_CONTRACTS || contracts > MAX_CONTRACTS) {
    return failure(symbol, messages::contracts_out_of_range());
  }
  // Written as a negated condition so that NaN and infinity are refused along with zero and
  // negative strikes.
  if (!(std::isfinite(strike) && strike > 0.0)) {
    return failure(symbol, messages::STRIKE_NOT_POSITIVE);
  }

  TickerAndPrice quote;
  if (auto failed = guarded([&] { quote = _ticker_and_price(symbol); })) {
    if (failed->not_found) return failure(symbol, TICKER_NOT_FOUND);
    warn("Quote unavailable for %s: %s", symbol, failed->message);
    return failure(symbol, DATA_UNAVAILABLE);
  }
  const double price = quote.price;
  // Every answer from here on carries what the service last said of the market.
  const auto answer = [&quote](LeapResult result) {
    result.market_state = market_state_of(quote.feed.get());
    return result;
  };

  std::vector<std::string> listed;
  if (auto failed = guarded([&] { listed = quote.feed->fetch_expirations(); })) {
    warn("Expirations unavailable for %s: %s", symbol, failed->message);
    return answer(failure(symbol, DATA_UNAVAILABLE, price));
  }
  // The caller's text is compared as it stands, not as a parsed date, so it must be spelled the
  // way the service lists it.
  if (std::find(listed.begin(), listed.end(), expiration) == listed.end()) {
    return answer(failure(symbol, messages::expiry_not_listed(symbol), price));
  }

  std::vector<ChainRow> rows;
  if (auto failed = guarded([&] { rows = quote.feed->fetch_calls(expiration); })) {
    warn("Call chain unavailable for %s %s: %s", symbol, expiration, failed->message);
    return answer(failure(symbol, DATA_UNAVAILABLE, price));
  }
  if (rows.empty()) return answer(failure(symbol, DATA_UNAVAILABLE, price));

  // Rows without a listed strike are passed over, and the first row within the tolerance wins.
  const auto match = std::find_if(rows.begin(), rows.end(), [strike](const ChainRow& row) {
    const auto row_strike = listed_strike(row);
    return row_strike && std::abs(*row_strike - strike) < kStrikeTolerance;
  });
  if (match == rows.end()) {
    return answer(failure(
        symbol, messages::contract_not_listed(expiration, _nearest_strikes(rows, strike)), price));
  }

  const Premium premium = _premium(*match);
  if (!premium.usable()) return answer(failure(symbol, DATA_UNAVAILABLE, price));

  LeapResult result;
  result.symbol = symbol;
  result.current_price = price;
  // The listed strike is used rather than the requested one, so a tiny difference in the input
  // does not reach the figures.
  result.setup = compute_setup(symbol, price, expiration, dte, *listed_strike(*match), premium,
                               implied_vol_percent(*match), contracts);
  result.setup->open_interest = listed_count(match->open_interest);
  result.setup->volume = listed_count(match->volume);
  result.setup->spread_pct = spread_percent(premium);
  result.setup->as_of = format_iso_date(today);
  result.setup->last_trade_time = last_trade_time(*match);
  result.setup->quality = quality_of(*match, price, dte, today);
  return answer(std::move(result));
}

LeapResult evaluate_leap(std::string_view symbol, double strike, std::string_view expiration,
                         int contracts) {
  return evaluate_leap_on(symbol, strike, expiration, contracts, today_local());
}

}  // namespace leap
