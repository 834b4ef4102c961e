#ifndef LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP
#define LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP

#include <QString>
#include <example_setups.hpp>
#include <fake_market_data.hpp>
#include <leap/leap.hpp>
#include <memory>
#include <string>
#include <vector>

#include "recording_dialogs.hpp"

namespace leap_desktop::testing {

using leap::testing::call_row;
using leap::testing::date_in;

// A fresh in-memory market behind the core, replacing any before.
std::shared_ptr<leap::testing::FakeMarketData> install_fake_market();

// The shared demo setup, evaluated through the core as the window would have it.
using leap::testing::demo_setup;

// "$1,234.56" written independently of the code under test.
QString dollars_text(double value);

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP
