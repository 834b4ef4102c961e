/*
 * Judges how far the quote of one option can be relied on. Data comes in as a ChainRow, or as a
 * CallChoice that choice_quality turns back into a row, and both end in assess_quote. That method
 * takes the premium from _premium, dates the last trade in New York time, tests the chain's
 * volatility and solves one from the premium. Its findings become flag bits, and it then picks the
 * volatility for the model. Volatilities in the result are in percent, while the chain's raw value
 * is a fraction. The date lookup keeps its cache and calendar per thread, so it needs no lock.
 */
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap/implied_vol.hpp>
#include <leap/leap.hpp>
#include <leap/quote_quality.hpp>
#include <memory>
#include <unordered_map>

#include "leap_common/dates.hpp"
#include "leap_detail/quotes.hpp"

namespace leap {
namespace {

// What the service puts in impliedVolatility on rows it has no quote for: exact values, not
// market figures.
constexpr std::array<double, 5> kPlaceholderVolatilities = {1.0000000000000003e-05, 0.500005,
                                                            0.250007, 0.125009, 0.062509};
constexpr double kLowestUsableVolatility = 0.01;
constexpr double kHighestUsableVolatility = 5.0;

// 2100-01-01: no listed option trades later than that.
constexpr double kLatestTrade = 4102444800.0;

// The name at index n belongs to bit n of the flags, so this order has to follow the values of
// QuoteFlag.
constexpr std::array<std::string_view, 6> kFlagNames = {"no_live_quote",      "crossed_quote",
                                                        "last_trade_premium", "iv_unusable",
                                                        "below_intrinsic",    "iv_disagrees"};

void set(QuoteQuality& quality, QuoteFlag flag) {
  quality.flags |= static_cast<unsigned>(flag);
}

// Names the figure that _premium priced from, by testing in the same order: both sides, bid, ask,
// last trade. A change to the order there has to be made here too, or the label no longer fits the
// premium. Empty when the premium is not usable.
std::string premium_source(const Premium& quote, double last) {
  if (!quote.usable()) return {};
  if (quote.bid > 0 && quote.ask > 0) return "mid";
  if (quote.bid != 0) return "bid";
  if (quote.ask != 0) return "ask";
  return last != 0 ? "last" : "";
}

// Whether the premium lies below what any volatility gives: under the discounted forward's
// excess over the strike.
bool below_model_floor(double premium, double stock, double strike, int days,
                       double dividend_yield) {
  // With a stock at 100, a strike of 80, 365 days, no dividend and a rate of 0.04, the floor is
  // 100 - 80 * 0.961, about 23.1, so a premium of 22 lies below it. For a strike far above the
  // stock the floor is negative and no premium falls under it.
  const double years = days / 365.0;
  const double floor = stock * std::exp(-dividend_yield * years) -
                       strike * std::exp(-ANALYSIS_RISK_FREE_RATE * years);
  return premium < floor;
}

}  // namespace

// Flags of binary 101 give "no_live_quote" and "last_trade_premium", in bit order.
std::vector<std::string_view> flag_names(const QuoteQuality& quality) {
  std::vector<std::string_view> names;
  for (std::size_t bit = 0; bit < kFlagNames.size(); ++bit) {
    if ((quality.flags >> bit) & 1u) names.push_back(kFlagNames[bit]);
  }
  return names;
}

// Takes the raw fraction, not the rounded percentage: 0.250007 is a placeholder and refused, while
// a true 0.25 passes, yet both round to 25.0 percent. The lower limit is itself usable, the upper
// one is not.
bool usable_chain_iv(std::optional<double> fraction) {
  if (!fraction || !std::isfinite(*fraction)) return false;
  if (*fraction < kLowestUsableVolatility || *fraction >= kHighestUsableVolatility) return false;
  for (const double placeholder : kPlaceholderVolatilities) {
    if (*fraction == placeholder) return false;
  }
  return true;
}

std::optional<std::string> new_york_date(double epoch_seconds) {
  // The range test comes before the cast to an integer, which is undefined for not-a-number or a
  // value too large.
  if (!std::isfinite(epoch_seconds) || epoch_seconds < 0 || epoch_seconds >= kLatestTrade) {
    return std::nullopt;
  }
  // New York's date changes only on a whole hour of UTC (its offsets are whole hours), and the
  // calls of a chain mostly last traded in a few hours: the answer of an hour is kept.
  const auto hour = static_cast<std::int64_t>(epoch_seconds / 3600.0);
  thread_local std::unordered_map<std::int64_t, std::string> dates_by_hour;
  if (const auto known = dates_by_hour.find(hour); known != dates_by_hour.end()) {
    return known->second;
  }
  // One calendar a thread: making one loads the zone's rules.
  thread_local icu::GregorianCalendar calendar = [] {
    UErrorCode made = U_ZERO_ERROR;
    return icu::GregorianCalendar(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8("America/New_York")), made);
  }();
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts time in milliseconds, and its months start at 0, hence the 1 added below. Its calls
  // do nothing once the status holds a failure, so the one check after them covers all four.
  calendar.setTime(static_cast<double>(hour) * 3600.0 * 1000.0, status);
  const int year = calendar.get(UCAL_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status) + 1;
  const int day = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string date = format_iso_date(std::chrono::year_month_day{
      std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
      std::chrono::day{static_cast<unsigned>(day)}});
  // Keeps the cache bounded in a long-lived thread. Dropping it whole costs only the work of
  // finding the dates again.
  if (dates_by_hour.size() >= 4096) dates_by_hour.clear();
  dates_by_hour.emplace(hour, date);
  return date;
}

QuoteQuality assess_quote(const ChainRow& row, const QuoteContext& context) {
  QuoteQuality quality;
  const Premium quote = _premium(row);
  const double last = price_or_zero(row.last_price);

  // A crossed quote is not live either, so it carries both flags. Equal bid and ask still count as
  // live.
  quality.live_quote = quote.bid > 0 && quote.ask > 0 && quote.bid <= quote.ask;
  if (!quality.live_quote) set(quality, QuoteFlag::no_live_quote);
  if (quote.bid > quote.ask && quote.ask > 0) set(quality, QuoteFlag::crossed_quote);
  quality.premium_source = premium_source(quote, last);
  if (quality.premium_source == "last") set(quality, QuoteFlag::last_trade_premium);

  if (const auto traded = present(row.last_trade_date)) {
    quality.last_trade = new_york_date(*traded);
    if (quality.last_trade) {
      quality.last_trade_age_days = days_between(*parse_date(*quality.last_trade), context.today);
    }
  }

  quality.chain_iv = implied_vol_percent(row);
  const bool chain_usable = usable_chain_iv(present(row.implied_volatility));
  if (!chain_usable) set(quality, QuoteFlag::iv_unusable);

  const auto strike = listed_strike(row);
  if (quote.usable() && strike) {
    // The solver gives a fraction, and the result is stored in percent to compare with chain_iv.
    // When it finds nothing, the floor test tells a premium that is too low from other failures.
    const auto solved = solve_implied_vol(quote.premium, context.stock_price, *strike, context.dte,
                                          context.dividend_yield);
    if (solved) {
      quality.solved_iv = *solved * 100.0;
    } else if (context.dte > 0 && below_model_floor(quote.premium, context.stock_price, *strike,
                                                    context.dte, context.dividend_yield)) {
      set(quality, QuoteFlag::below_intrinsic);
    }
  }

  // The chain's figure has precedence over the solved one. With neither, model_iv stays empty and
  // readers have to allow for that.
  if (chain_usable) {
    quality.model_iv = quality.chain_iv;
    quality.model_iv_source = "chain";
  } else if (quality.solved_iv) {
    quality.model_iv = quality.solved_iv;
    quality.model_iv_source = "solved";
  }
  // Compared only for a live quote, since a last trade may be older than the chain's volatility.
  // The flag also promises that solved_iv has a value, which reason_line in the text code relies
  // on.
  if (chain_usable && quality.live_quote && quality.solved_iv &&
      std::abs(*quality.solved_iv - quality.chain_iv) > IV_DISAGREEMENT_POINTS) {
    set(quality, QuoteFlag::iv_disagrees);
  }
  return quality;
}

QuoteQuality choice_quality(const CallChoice& call, const QuoteContext& context) {
  // The row as the service gave it, as far as the choice keeps it: a premium with neither bid
  // nor ask was the last trade's.
  ChainRow row;
  row.strike = call.strike;
  row.bid = call.bid;
  row.ask = call.ask;
  // Passing the premium as the last price makes _premium arrive at it again and label it "last".
  if (!(call.bid > 0) && !(call.ask > 0)) row.last_price = call.premium;
  row.implied_volatility = call.chain_volatility;
  if (call.last_trade_time) row.last_trade_date = static_cast<double>(*call.last_trade_time);
  return assess_quote(row, context);
}

}  // namespace leap
