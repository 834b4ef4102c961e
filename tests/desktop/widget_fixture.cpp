#include "widget_fixture.hpp"

#include <QLocale>
#include <cmath>
#include <stdexcept>

#include "leap_common/dates.hpp"

namespace leap_desktop::testing {

std::string widget_date_in(int days) {
  return leap::format_iso_date(leap::add_days(leap::today_local(), days));
}

leap::ChainRow widget_call(double strike, double bid, double ask, double implied_volatility) {
  leap::ChainRow row;
  row.strike = strike;
  row.bid = bid;
  row.ask = ask;
  row.implied_volatility = implied_volatility;
  return row;
}

std::shared_ptr<leap::testing::FakeMarketData> install_fake_market() {
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  leap::set_market_data_client(market);
  return market;
}

leap::LeapSetup demo_setup() {
  auto market = install_fake_market();
  const std::string expiry = widget_date_in(430);
  leap::testing::FakeSymbol nvda;
  nvda.last_price = 140.25;
  nvda.expirations = {expiry};
  nvda.chains[expiry] = {widget_call(150, 27.50, 27.92, 0.48)};
  market->set_symbol("NVDA", nvda);
  const auto result = leap::evaluate_leap("NVDA", 150, expiry, 2);
  if (!result.setup) throw std::runtime_error("demo setup: " + result.error);
  return *result.setup;
}

QString dollars_text(double value) {
  const QString digits = QLocale(QLocale::English).toString(std::abs(value), 'f', 2);
  return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

}  // namespace leap_desktop::testing
