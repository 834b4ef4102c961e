#ifndef LEAP_TESTS_CORE_FIXTURE_HPP
#define LEAP_TESTS_CORE_FIXTURE_HPP

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "example_setups.hpp"
#include "fake_market_data.hpp"
#include "leap_common/dates.hpp"
#include "log_capture.hpp"

namespace leap::testing {

// A fresh fake market data and a captured "leap" logger for every test, and a fixed today.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    market = std::make_shared<FakeMarketData>();
    set_market_data_client(market);
  }
  void TearDown() override { set_market_data_client(nullptr); }

  // The expiration text `days` from the fixed today.
  std::string in_days(int days) const { return format_iso_date(add_days(today, days)); }

  static ChainRow row(double strike, std::optional<double> bid, std::optional<double> ask,
                      std::optional<double> last = std::nullopt,
                      std::optional<double> iv = std::nullopt) {
    return ChainRow{strike, bid, ask, last, iv};
  }

  const Date today = EXAMPLE_TODAY;
  std::shared_ptr<FakeMarketData> market;
  LogCapture log;
};

}  // namespace leap::testing

#endif  // LEAP_TESTS_CORE_FIXTURE_HPP
