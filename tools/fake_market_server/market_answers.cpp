/*
 * Builds the JSON and HTML bodies that the server sends, as strings and without any network or
 * state of its own. Each call gets the symbol's scenario data and today's date, so the same input
 * gives the same body. The options answer turns the scenario's expirations into listed times,
 * picks one, and takes its calls from the rows written in the scenario or, failing those, from the
 * chain model. Modelled rows are priced from a spot price and then, for a closed session, partly
 * overwritten with stale values. The chart answer only needs the closes and the price.
 */
#include "market_answers.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <leap/analysis.hpp>

#include "leap_common/black_scholes.hpp"

namespace fake_market {
namespace {

using nlohmann::json;

// Scales to cents, rounds half away from zero and scales back: 1.2345 becomes 123.45, then 123,
// then 1.23.
double round_cents(double value) {
  return std::round(value * 100.0) / 100.0;
}

// A plausible price for generated rows: the library's Black-Scholes with the model's volatility.
double call_value(double spot, double strike, double years, double volatility) {
  // At or past expiry, or without volatility, the call is worth only what exercising it yields, so
  // the pricing model is not asked: spot 140 and strike 120 give 20, strike 150 gives 0.
  if (years <= 0 || volatility <= 0) return std::max(spot - strike, 0.0);
  return leap::black_scholes_call({.stock = spot,
                                   .strike = strike,
                                   .years = years,
                                   .volatility = volatility,
                                   .rate = leap::ANALYSIS_RISK_FREE_RATE,
                                   .dividend_yield = 0.0})
      .value;
}

// Joins the symbol, the expiry as yymmdd, a C for call and the strike in thousandths padded to
// eight digits. An expiry of 2027-01-15 with strike 52.5 appends 270115C00052500. Rounding before
// the cast keeps a strike such as 52.499999 from losing a thousandth.
std::string contract_symbol(const std::string& symbol, leap::Date expiry, double strike) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02u%02uC%08lld", static_cast<int>(expiry.year()) % 100,
                static_cast<unsigned>(expiry.month()), static_cast<unsigned>(expiry.day()),
                static_cast<long long>(std::llround(strike * 1000)));
  return symbol + text;
}

// The scenario's price wins; without one the newest close that is a number stands in, so closes of
// 138.1, 140.25, null give 140.25. With neither there is no spot, and generated_rows then returns
// no rows.
std::optional<double> spot_price(const SymbolScenario& data) {
  if (data.price) return data.price;
  for (auto close = data.closes.rbegin(); close != data.closes.rend(); ++close) {
    if (close->is_number()) return close->get<double>();
  }
  return std::nullopt;
}

// Outside the session the service keeps a quote on few rows; the others show a last trade days
// old and a volatility that no premium supports.
constexpr int kQuotedEveryNth = 7;
// Shares no factor with the 7 that multiplies the row index in as_after_the_close, so 20 rows in a
// row get 20 different ages. A multiple of 7 here would leave only a few ages that repeat.
constexpr int kMostDaysSinceTrade = 20;
// Exactly as the service writes its placeholder for in-the-money rows.
constexpr double kInTheMoneyPlaceholder = 1.0000000000000003e-05;

// The weekday `days` before today, or the Friday before it.
leap::Date trading_day_before(leap::Date today, int days) {
  // Counts calendar days back, then steps off a weekend (0 is Sunday, 6 is Saturday). One day
  // before a Monday is Sunday, which becomes Friday, so the result can lie up to two days further
  // back than asked. Holidays are not considered.
  std::chrono::sys_days day{leap::add_days(today, -days)};
  while (std::chrono::weekday{day}.c_encoding() == 0 ||
         std::chrono::weekday{day}.c_encoding() == 6) {
    day -= std::chrono::days{1};
  }
  return leap::Date{day};
}

// The service's volatility on a row without a quote: by how far the strike is from the money.
double placeholder_volatility(double spot, double strike) {
  // A strike equal to the spot is not below it and falls through to 0.500005, in line with the
  // inTheMoney field, which also needs the spot to be strictly above the strike.
  if (strike < spot) return kInTheMoneyPlaceholder;
  // The bands compare the relative distance above the spot. With spot 100, strike 108 is 0.08
  // above and gets 0.250007; strike 150 is 0.5 above and gets 5 + 50 * 0.2 = 15; the cap of 20 is
  // reached at 0.6.
  const double above = strike / spot - 1.0;
  if (above < 0.05) return 0.500005;
  if (above < 0.10) return 0.250007;
  if (above < 0.20) return 0.125009;
  if (above < 0.30) return 0.062509;
  // Far from the money: from 500 % up to 2000 %.
  return std::min(20.0, 5.0 + 50.0 * (above - 0.30));
}

// The row of the `index`-th strike as the service shows it after the close, unless it is one of
// the few that keep a quote. Varies by row, the same on every run.
void as_after_the_close(json& row, int index, double spot, double strike, leap::Date expiry,
                        double volatility, leap::Date today) {
  // Rows 0, 7, 14 and so on return untouched and keep the live values that generated_rows put in.
  if (index % kQuotedEveryNth == 0) return;
  // The age comes from the index alone: row 1 traded 1 + 7 = 8 days ago, row 3 traded 1 + 21 % 20
  // = 2 days ago, before any shift off a weekend.
  const leap::Date traded = trading_day_before(today, 1 + (index * 7) % kMostDaysSinceTrade);
  // The stock stood up to 2 % off today's price then.
  const double spot_then = spot * (1.0 + 0.01 * (index % 5 - 2));
  // Counted from the trade and not from today, so the old price holds more time value: an expiry
  // 40 days ahead with a trade 8 days ago is priced over 48 days.
  const double years_then = leap::days_between(traded, expiry) / 365.0;
  row["bid"] = 0;
  row["ask"] = 0;
  row["lastPrice"] = round_cents(call_value(spot_then, strike, years_then, volatility));
  // 20:00 UTC is the last hour of the New York session, on the same date there.
  row["lastTradeDate"] = utc_midnight(traded) + 20 * 3600;
  row["impliedVolatility"] = placeholder_volatility(spot, strike);
}

// Prices one row per strike of the chain model for this expiry. Without a model or a spot price
// the result is an empty array, not null, so the answer still carries a list of calls.
json generated_rows(const std::string& symbol, const SymbolScenario& data, leap::Date expiry,
                    leap::Date today) {
  json rows = json::array();
  const auto spot = spot_price(data);
  if (!data.chain_model || !spot) return rows;
  const auto& model = *data.chain_model;
  const double years = leap::days_between(today, expiry) / 365.0;
  const std::int64_t epoch = utc_midnight(expiry);
  int index = 0;
  // Adding the step over and over gathers rounding error, and the 1e-9 keeps the last strike from
  // being dropped by it. Strikes 50 to 300 by 5 give 51 rows, with index 0 to 50.
  for (double strike = model.first_strike; strike <= model.last_strike + 1e-9;
       strike += model.step, ++index) {
    const double value = call_value(*spot, strike, years, model.implied_volatility);
    // Open interest gathers near the money and thins out far from it, as in real chains, so the
    // demo has both liquid and thin calls.
    const double moneyness = (strike / *spot - 1.0) / 0.2;
    // At the money this is 4000; a strike 20 % away has moneyness 1 and gets 1472, one 40 % away
    // gets 73. The value is an integer, so the volume below is cut to whole contracts: 1472 / 25
    // gives 58.
    const auto open_interest = std::llround(4000.0 * std::exp(-moneyness * moneyness));
    json row = {{"contractSymbol", contract_symbol(symbol, expiry, strike)},
                {"strike", strike},
                {"currency", "USD"},
                {"lastPrice", round_cents(value)},
                {"change", 0},
                {"percentChange", 0},
                {"volume", open_interest / 25},
                {"openInterest", open_interest},
                {"bid", round_cents(value * 0.98)},
                {"ask", round_cents(value * 1.02)},
                {"contractSize", "REGULAR"},
                {"expiration", epoch},
                {"lastTradeDate", utc_midnight(today) - 3600},
                {"impliedVolatility", model.implied_volatility},
                {"inTheMoney", *spot > strike}};
    // Runs on the finished row because it replaces only the quote, the last trade and the
    // volatility; open interest and volume stay as they are.
    if (data.closed_session) {
      as_after_the_close(row, index, *spot, strike, expiry, model.implied_volatility, today);
    }
    // Copies are made last and do not advance the index, so repeated rows are identical, stale
    // values included.
    for (int copy = 0; copy < model.repeat; ++copy) rows.push_back(row);
  }
  return rows;
}

json rows_for(const std::string& symbol, const SymbolScenario& data, leap::Date expiry,
              leap::Date today) {
  // Rows given in the scenario take precedence over the model and are returned unchanged, so
  // neither the closed session nor the repeat count touches them. The keys may be offsets or
  // dates, hence the comparison after resolving; the first key that lands on the expiry wins, even
  // if its list is empty.
  for (const auto& [key, rows] : data.chains) {
    if (resolve_date(key, today) == expiry) return rows;
  }
  return generated_rows(symbol, data, expiry, today);
}

// The trading days that end with today, newest last, at the session open (09:30 New York).
std::vector<std::int64_t> session_opens(std::size_t count, leap::Date today) {
  // Filled from the back so that the newest day ends up last. Three opens asked for on a Monday
  // are Thursday, Friday and Monday; on a Saturday the last one is Friday.
  std::vector<std::int64_t> opens(count);
  std::chrono::sys_days day{today};
  for (std::size_t i = count; i-- > 0;) {
    while (std::chrono::weekday{day}.c_encoding() == 0 ||
           std::chrono::weekday{day}.c_encoding() == 6) {
      day -= std::chrono::days{1};
    }
    // 14:30 UTC is 09:30 at the offset of -18000 seconds that the chart's meta reports.
    opens[i] = utc_midnight(leap::Date{day}) + 14 * 3600 + 30 * 60;
    day -= std::chrono::days{1};
  }
  return opens;
}

}  // namespace

// Reads the date as a UTC day and counts seconds since 1970-01-01, so the machine's time zone
// plays no part: 1970-01-02 gives 86400.
std::int64_t utc_midnight(leap::Date date) {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::sys_days{date}.time_since_epoch())
      .count();
}

std::string chart_answer(const std::string& symbol, const SymbolScenario& data, bool one_day,
                         leap::Date today) {
  json closes = data.closes;
  // The newest entry is taken as it is: if the last close is null, the one-day chart has a single
  // null bar.
  if (one_day && closes.size() > 1) closes = json::array({closes.back()});
  json meta = {{"currency", "USD"},       {"symbol", symbol},
               {"exchangeName", "NMS"},   {"instrumentType", "EQUITY"},
               {"gmtoffset", -18000},     {"timezone", "EST"},
               {"dataGranularity", "1d"}, {"range", one_day ? "1d" : "5d"}};
  // Taken from the scenario's price alone. The closes do not fill in for it here, unlike in
  // spot_price, so a symbol without a price gives a chart without this key.
  if (data.price) meta["regularMarketPrice"] = *data.price;

  json result = {{"meta", meta}};
  if (closes.empty()) {
    result["indicators"] = {{"quote", json::array({json::object()})}};
  } else {
    // One timestamp per entry, nulls included, so the arrays stay aligned and a null close still
    // takes up its trading day.
    result["timestamp"] = session_opens(closes.size(), today);
    result["indicators"] = {{"quote", json::array({{{"open", closes},
                                                    {"high", closes},
                                                    {"low", closes},
                                                    {"close", closes},
                                                    {"volume", json::array()}}})},
                            {"adjclose", json::array({{{"adjclose", closes}}})}};
  }
  return json{{"chart", {{"result", json::array({result})}, {"error", nullptr}}}}.dump();
}

std::string chart_not_found() {
  return json{
      {"chart",
       {{"result", nullptr},
        {"error",
         {{"code", "Not Found"}, {"description", "No data found, symbol may be delisted"}}}}}}
      .dump();
}

std::string options_answer(const std::string& symbol, const SymbolScenario& data,
                           std::optional<std::int64_t> date, leap::Date today) {
  json epochs = json::array();
  std::vector<leap::Date> listed;
  // The single source of an expiration's listed time. The list, the default choice and the match
  // below must all use it, or a date copied from the list would find no calls. Hour 16 adds 57600
  // seconds to midnight.
  const auto listed_time = [&](leap::Date expiry) {
    return utc_midnight(expiry) + std::int64_t{3600} * data.listed_hour;
  };
  for (const auto& entry : data.expirations) {
    // Entries that resolve to no date are left out of both lists.
    if (auto expiry = resolve_date(entry, today)) {
      listed.push_back(*expiry);
      epochs.push_back(listed_time(*expiry));
    }
  }
  json options = json::array();
  // If no date was asked and nothing is listed, date stays empty and options becomes an empty
  // array.
  if (!date && !listed.empty()) date = listed_time(listed.front());
  if (date) {
    // Stays empty when the date asked matches no listed time; the answer then still has an options
    // entry with that date and no calls.
    json calls = json::array();
    // Only the time listed: a chain asked for at another time of the same day has no calls.
    for (const auto& expiry : listed) {
      if (listed_time(expiry) == *date) {
        calls = rows_for(symbol, data, expiry, today);
        break;
      }
    }
    options.push_back({{"expirationDate", *date},
                       {"hasMiniOptions", false},
                       {"calls", calls},
                       {"puts", json::array()}});
  }
  json strikes = json::array();
  json quote = {{"symbol", symbol}, {"quoteType", "EQUITY"}};
  if (data.price) quote["regularMarketPrice"] = *data.price;
  if (data.closed_session) quote["marketState"] = "CLOSED";
  json result = {{"underlyingSymbol", symbol},
                 {"expirationDates", epochs},
                 {"strikes", strikes},
                 {"hasMiniOptions", false},
                 {"quote", quote},
                 {"options", options}};
  return json{{"optionChain", {{"result", json::array({result})}, {"error", nullptr}}}}.dump();
}

// Unlike the chart's answer for an unknown symbol, this has the form of a success: an empty result
// list and a null error.
std::string options_unknown_symbol() {
  return json{{"optionChain", {{"result", json::array()}, {"error", nullptr}}}}.dump();
}

std::string unauthorized(const std::string& description) {
  return json{
      {"finance",
       {{"result", nullptr}, {"error", {{"code", "Unauthorized"}, {"description", description}}}}}}
      .dump();
}

std::string html_page(int status, const std::string& title) {
  return "<!DOCTYPE html><html><head><title>" + std::to_string(status) + " " + title +
         "</title></head><body><h1>" + title + "</h1><p>Please try again later.</p></body></html>";
}

// The session id goes into both the form's action and a hidden input. That input uses single
// quotes while the others use double quotes, so code that reads the form has to accept both.
std::string consent_page(const std::string& session_id, const std::string& csrf_token) {
  return "<!DOCTYPE html><html lang=\"en-US\"><head><title>Yahoo is part of the Yahoo family of "
         "brands</title></head><body><div class=\"con-wizard\"><form method=\"post\" "
         "class=\"consent-form\" action=\"/v2/collectConsent?sessionId=" +
         session_id + "\">\n<input type=\"hidden\" name=\"csrfToken\" value=\"" + csrf_token +
         "\">\n<input type='hidden' name='sessionId' value='" + session_id +
         "'>\n<input type=\"hidden\" name=\"originalDoneUrl\" "
         "value=\"https://finance.yahoo.com/?guccounter=1\">\n<input type=\"hidden\" "
         "name=\"namespace\" value=\"yahoo\">\n<button type=\"submit\" name=\"agree\" "
         "value=\"agree\">Accept all</button><button type=\"submit\" name=\"reject\" "
         "value=\"reject\">Reject all</button></form></div></body></html>";
}

}  // namespace fake_market
