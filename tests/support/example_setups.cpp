/*
 * Builds two shared examples in opposite ways: one runs the core's evaluation on a fake market
 * that it installs process-wide, the other fills its rows from the row index alone and never
 * evaluates anything.
 */
#include "example_setups.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "fake_market_data.hpp"
#include "leap_common/dates.hpp"

namespace leap::testing {

LeapSetup demo_setup() {
  auto market = std::make_shared<FakeMarketData>();
  set_market_data_client(market);
  const std::string expiry = format_iso_date(add_days(today_local(), 430));
  ChainRow call;
  call.strike = 150;
  call.bid = 27.50;
  call.ask = 27.92;
  call.implied_volatility = 0.48;
  FakeSymbol nvda;
  nvda.last_price = 140.25;
  nvda.expirations = {expiry};
  nvda.chains[expiry] = {call};
  market->set_symbol("NVDA", nvda);
  const LeapResult result = evaluate_leap("NVDA", 150, expiry, 2);
  // Without a setup there is nothing to return, so the core's error text goes into the exception.
  if (!result.setup) throw std::runtime_error("demo setup: " + result.error);
  return *result.setup;
}

LeapComparison capped_comparison() {
  LeapComparison comparison;
  comparison.symbol = "BIG";
  comparison.current_price = 100.0;
  for (std::size_t i = 0; i < MAX_COMPARED_ROWS; ++i) {
    ComparedCall call;
    // Rows come in blocks of 500 per expiration: row 499 is "2028-01-10" at strike 54.99, and row
    // 500 is "2028-01-11" at strike 50.00.
    call.expiration = "2028-01-" + std::to_string(10 + i / 500);
    call.dte = 400 + static_cast<int>(i / 500);
    call.strike = 50.0 + 0.01 * static_cast<double>(i % 500);
    call.premium = 10.0 + static_cast<double>(i % 37);
    call.analysis.delta = static_cast<double>(i % 100);
    // The factor scatters the values, 0, 919, 838 and so on, so the rows don't start out sorted by
    // this figure.
    call.analysis.extrinsic_per_month = static_cast<double>((i * 7919) % 1000);
    call.analysis.probability_of_profit = static_cast<double>(i % 90) / 100.0;
    call.analysis.leverage = static_cast<double>(i % 13);
    comparison.rows.push_back(call);
  }
  return comparison;
}

}  // namespace leap::testing
