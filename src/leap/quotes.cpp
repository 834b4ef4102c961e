/*
 * Reads market data in a form the calculations can use, replacing absent, not-a-number and
 * implausible values with nothing or 0 before they spread. The price readers all rest on
 * plausible_price, and _premium builds the per-share premium from them. _ticker_and_price opens
 * the feed and makes sure that a price above 0 comes back with it, or throws. The count and time
 * readers accept whole numbers only.
 */
#include "leap_detail/quotes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "leap_common/numbers.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {

// Drops only not-a-number. Infinities pass, so callers need their own range checks.
std::optional<double> present(const std::optional<double>& value) {
  if (value && std::isnan(*value)) return std::nullopt;
  return value;
}

std::optional<double> plausible_price(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value) || !(*value > 0.0) || *value > HIGHEST_PLAUSIBLE_PRICE) {
    return std::nullopt;
  }
  return value;
}

double price_or_zero(const std::optional<double>& value) {
  return plausible_price(value).value_or(0.0);
}

std::optional<double> listed_strike(const ChainRow& row) {
  return plausible_price(row.strike);
}

double implied_vol_percent(const ChainRow& row) {
  const auto& iv = row.implied_volatility;
  // Unreadable values give 0.0, the same as a listed 0, so a caller that must tell them apart has
  // to look at the row. A fraction of 0.2537 becomes 25.4.
  if (!iv || !std::isfinite(*iv) || *iv < 0.0 || *iv > HIGHEST_PLAUSIBLE_VOLATILITY) return 0.0;
  return round_to(*iv * 100, 1);
}

// A bid of 4.10 and an ask of 4.30 give 4.20. Rounding can bring a tiny price to 0: a lone bid of
// 0.004 leaves a premium of 0.0 with the bid still set, so test the premium and not the sides.
Premium _premium(const ChainRow& row) {
  const double bid = price_or_zero(row.bid);
  const double ask = price_or_zero(row.ask);
  const double last = price_or_zero(row.last_price);
  double premium = 0.0;
  if (bid > 0 && ask > 0) {
    premium = round_to((bid + ask) / 2, 2);
  } else if (bid != 0) {
    premium = round_to(bid, 2);
  } else if (ask != 0) {
    premium = round_to(ask, 2);
  } else if (last != 0) {
    premium = round_to(last, 2);
  }
  return {premium, bid, ask};
}

std::optional<std::int64_t> listed_count(const std::optional<double>& value) {
  const auto read = present(value);
  // The limit and the whole-number test come before the cast, since converting a double outside
  // the integer's range is undefined. A count of 2.5 is refused, not cut to 2.
  if (!read || !(*read >= 0) || *read > LARGEST_PLAUSIBLE_COUNT || std::floor(*read) != *read) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*read);
}

std::optional<std::int64_t> last_trade_time(const ChainRow& row) {
  // 9999-12-31 23:59:59 UTC; later times are faults of the service.
  constexpr double kLastPlausibleTime = 253402300799.0;
  const auto read = present(row.last_trade_date);
  if (!read || !(*read >= 0) || *read > kLastPlausibleTime || std::floor(*read) != *read) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*read);
}

std::optional<double> spread_percent(const Premium& quote) {
  // usable() guards the division by the premium. A bid of 4.10 and an ask of 4.30 give 0.20 /
  // 4.20, about 4.8 percent.
  if (!(quote.bid > 0 && quote.ask > 0 && quote.usable())) return std::nullopt;
  return (quote.ask - quote.bid) / quote.premium * 100.0;
}

QuoteQuality quality_of(const ChainRow& row, double price, int dte,
                        std::chrono::year_month_day today) {
  return assess_quote(row, {price, dte, today, 0.0});
}

TickerAndPrice _ticker_and_price(const std::string& symbol) {
  TickerAndPrice result{open_call_feed(symbol), 0.0};

  double price = 0.0;
  try {
    price = price_or_zero(result.feed->fetch_last_price());
  } catch (const std::exception&) {
    price = 0.0;  // the daily closes stand in; not worth a warning
  }
  if (price == 0.0) {
    // Outside the try block on purpose of control flow: with both sources failing there is no
    // price, so this failure reaches the caller.
    const auto bars = result.feed->fetch_daily_closes("5d");
    if (bars.empty()) throw NotFoundError(messages::ticker_not_found(symbol));
    const auto close = present(bars.back().close);
    if (!close) throw NotFoundError(messages::no_closing_price(symbol));
    price = price_or_zero(close);
  }
  // Rounding comes before the test, so a price of 0.004 becomes 0 and is refused as well.
  result.price = round_to(price, 2);
  // Nothing can be worked out from a price of 0: the data is unusable, not the ticker unknown.
  if (!(result.price > 0.0)) throw FeedError(std::string(messages::NO_PRICE_ABOVE_ZERO));
  return result;
}

// A null feed and a failing one both give an absent state, which market_open reads as open. The
// state is an extra and does not stop the analysis.
std::optional<std::string> market_state_of(TickerFeed* feed) {
  if (!feed) return std::nullopt;
  try {
    return feed->market_state();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Strikes of 95, 100 and 105 with 100 requested and a limit of 2 give 100, 95. Unreadable strikes
// are skipped, and a negative limit returns them all.
std::vector<double> _nearest_strikes(const std::vector<ChainRow>& calls, double requested,
                                     int limit) {
  std::vector<double> strikes;
  for (const auto& row : calls) {
    const auto strike = listed_strike(row);
    if (strike && std::find(strikes.begin(), strikes.end(), *strike) == strikes.end()) {
      strikes.push_back(*strike);
    }
  }
  std::sort(strikes.begin(), strikes.end(), [requested](double a, double b) {
    const double da = std::abs(a - requested);
    const double db = std::abs(b - requested);
    return da != db ? da < db : a < b;
  });
  if (limit >= 0 && strikes.size() > static_cast<std::size_t>(limit)) strikes.resize(limit);
  return strikes;
}

}  // namespace leap
