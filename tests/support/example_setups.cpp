#include "example_setups.hpp"

#include <memory>
#include <stdexcept>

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
  if (!result.setup) throw std::runtime_error("demo setup: " + result.error);
  return *result.setup;
}

}  // namespace leap::testing
