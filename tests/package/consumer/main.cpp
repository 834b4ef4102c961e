// A front end of its own: installs its market data and checks what the core answers, and with
// LEAP_CONSUMER_CHART what the chart draws.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <leap/market_data.hpp>
#include <memory>
#include <string>
#ifdef LEAP_CONSUMER_CHART
#include <leap_chart/leap_chart.hpp>
#endif

namespace {

// Counts failed checks over the whole run and decides the exit status.
int failures = 0;

// Reports and carries on, so one run lists every failed check. Code that depends on a checked
// value needs its own guard.
void check(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "FAILED: " << what << "\n";
    ++failures;
  }
}

// `tm_year` counts from 1900 and `tm_mon` from 0, hence the two corrections. The addition is done
// on `sys_days`, a plain day count, so month ends and leap years come out right: January 31 plus 1
// day gives February 1.
std::string days_from_today(int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::chrono::year_month_day today{
      std::chrono::year{local.tm_year + 1900},
      std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
      std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  const std::chrono::year_month_day date{std::chrono::sys_days{today} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// Worked out once before `main`, so the feed and the checks compare the same text.
const std::string kExpiry = days_from_today(400);

// The symbol picks the behaviour. ABC has a price; any other symbol has none, which leaves the
// daily closes to decide: NOPE gets an empty list and ends as ticker not found, DOWN gets a
// FeedError and ends as data unavailable.
class OwnFeed : public leap::TickerFeed {
 public:
  explicit OwnFeed(std::string symbol) : symbol_(std::move(symbol)) {}
  std::optional<double> fetch_last_price() override {
    if (symbol_ == "ABC") return 10.0;
    return std::nullopt;
  }
  std::vector<leap::DailyBar> fetch_daily_closes(std::string_view) override {
    if (symbol_ == "DOWN") throw leap::FeedError("service down");
    return {};
  }
  std::vector<std::string> fetch_expirations() override { return {kExpiry}; }
  std::vector<leap::ChainRow> fetch_calls(std::string_view) override {
    // Only strike, bid and ask are set, so the row brings no implied volatility. The premium
    // expected below is the midpoint, (1.15 + 1.25) / 2 = 1.2.
    leap::ChainRow row;
    row.strike = 10;
    row.bid = 1.15;
    row.ask = 1.25;
    return {row};
  }

 private:
  std::string symbol_;
};

class OwnClient : public leap::MarketDataClient {
 public:
  std::unique_ptr<leap::TickerFeed> open_feed(std::string_view symbol) override {
    return std::make_unique<OwnFeed>(std::string(symbol));
  }
};

}  // namespace

int main() {
  // Has to come before the first evaluation, which takes its data from the installed client.
  leap::set_market_data_client(std::make_shared<OwnClient>());

  // The blanks and lower case are deliberate input: the feed knows only the exact text ABC, so the
  // core must trim and upper-case the symbol first.
  const leap::LeapResult result = leap::evaluate_leap(" abc ", 10, kExpiry);
  check(result.error.empty() && result.setup.has_value(), "the worked example evaluates");
  if (result.setup) {
    const leap::LeapSetup& s = *result.setup;
    // With price and strike both 10, the premium of 1.2 is all time value: 1.2 × 100 shares = 120,
    // breakeven 10 + 1.2 = 11.2, and 1.2 is 12 % of 10.
    check(s.symbol == "ABC" && s.dte == 400 && s.premium == 1.2 && s.total_cost == 120.0 &&
              s.breakeven == 11.2 && s.cost_pct == 12.0 && s.time_value == 120.0,
          "setup fields");
    // Profit is (target - 10) × 100 - 120, so -20 belongs to a target of 11 and 380 to a target of
    // 15.
    check(s.target_profits.size() == 4 && s.target_profits[0].profit == -20.0 &&
              s.target_profits[3].profit == 380.0,
          "target profits");
    // 12.32 is the breakeven of 11.2 plus 10 %.
    check(s.profitable_scenarios.size() == 3 && s.profitable_scenarios[0].target_price == 12.32,
          "breakeven scenarios");
#ifdef LEAP_CONSUMER_CHART
    const auto png = leap_chart::build_profit_chart(s);
    // Bytes 1 to 3 of a PNG file spell its name; the size is tested first, so the indexing stays
    // in range.
    check(png.size() > 1000 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G', "chart image");
#endif
    const auto texts = leap::format_leap_result(result);
    check(texts.size() == 1 && texts[0].find("Cost (1 contract):  $120.00") != std::string::npos,
          "report text");

    // No implied volatility in this market data: the model prices the call at the volatility
    // its live midpoint implies, 23.81 % (worked out apart, Black-Scholes at r 4 %), not at 0.
    const leap::PositionAnalysis a = leap::analyze_setup(s);
    check(a.extrinsic_per_share == 1.2 && a.breakeven_move_pct > 11.99 &&
              a.breakeven_move_pct < 12.01 && a.priced && a.model_iv && *a.model_iv > 23.80 &&
              *a.model_iv < 23.82 && a.delta > 61.7 && a.delta < 61.9 &&
              a.probability_at_targets.size() == 4 && a.notes.empty() && s.quality &&
              s.quality->model_iv_source == "solved",
          "position analysis");
  }

  const leap::LeapComparison comparison = leap::compare_leaps("abc");
  check(comparison.message.empty() && comparison.rows.size() == 1 &&
            comparison.rows[0].strike == 10 && comparison.rows[0].premium == 1.2,
        "comparison");

  // Month 13 fits the pattern but is no date, and gets the same message as a wrong form.
  check(leap::evaluate_leap("ABC", 10, "2027-13-01").error == "Expiry must use YYYY-MM-DD format.",
        "date form message");
  check(leap::evaluate_leap("NOPE", 10, kExpiry).error == leap::TICKER_NOT_FOUND,
        "ticker not found");
  check(leap::evaluate_leap("DOWN", 10, kExpiry).error == leap::DATA_UNAVAILABLE,
        "data unavailable");
  // The chain holds the strike 10 alone, so asking for 12 must name it.
  check(leap::evaluate_leap("ABC", 12, kExpiry).error ==
            "That contract isn't listed. Nearest available strikes at " + kExpiry + ": $10.",
        "nearest strikes");
  const auto error_texts = leap::format_leap_result(leap::evaluate_leap("NOPE", 10, kExpiry));
  // `rfind` with position 0 can match only at the start, which makes this a prefix test.
  check(error_texts.size() == 1 &&
            error_texts[0].rfind("\u274C Ticker not found. Check the symbol and try again.\n\n",
                                 0) == 0,
        "error text");

  std::cout << (failures == 0 ? "consumer: all checks passed" : "consumer: checks failed") << "\n";
  return failures == 0 ? 0 : 1;
}
