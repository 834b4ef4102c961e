/*
 * Puts a new in-memory market behind the core and writes dollar amounts for comparison with the
 * widgets' texts.
 */
#include "widget_fixture.hpp"

#include <QLocale>
#include <cmath>

#include "leap_common/dates.hpp"

namespace leap_desktop::testing {

std::shared_ptr<leap::testing::FakeMarketData> install_fake_market() {
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  leap::set_market_data_client(market);
  return market;
}

QString dollars_text(double value) {
  // The digits come from the absolute value so that the sign stands before the dollar sign:
  // -1234.5 gives "-$1,234.50".
  const QString digits = QLocale(QLocale::English).toString(std::abs(value), 'f', 2);
  return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

}  // namespace leap_desktop::testing
