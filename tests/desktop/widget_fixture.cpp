/*
 * Builds the dates, option rows, fake market and dollar strings that the widget tests feed in and
 * compare against; installing the fake market makes it the core's client, so that has to come
 * before whatever is to read from it.
 */
#include "widget_fixture.hpp"

#include <QLocale>
#include <cmath>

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

QString dollars_text(double value) {
  // The sign is taken off before formatting, so that it can go in front of the dollar sign:
  // -1234.5 gives -$1,234.50.
  const QString digits = QLocale(QLocale::English).toString(std::abs(value), 'f', 2);
  return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

}  // namespace leap_desktop::testing
