#ifndef LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP
#define LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP

#include <QObject>
#include <QString>
#include <example_setups.hpp>
#include <fake_market_data.hpp>
#include <leap/leap.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leap_desktop/dialogs.hpp"

namespace leap_desktop::testing {

using leap::testing::call_row;
using leap::testing::date_in;

// A fresh in-memory market behind the core, replacing any before.
std::shared_ptr<leap::testing::FakeMarketData> install_fake_market();

// The shared demo setup, evaluated through the core as the window would have it.
using leap::testing::demo_setup;

// Dialogs that record what was asked and answer as told.
class ScriptedDialogs final : public Dialogs {
 public:
  std::vector<std::pair<QString, QString>> errors;  // title, text
  std::vector<QString> error_details;
  std::vector<SaveRequest> save_requests;
  std::optional<QString> save_answer;

  void show_error(QWidget*, const QString& title, const QString& text,
                  const QString& details) override {
    errors.emplace_back(title, text);
    error_details.push_back(details);
  }
  std::optional<QString> ask_save_path(QWidget*, const SaveRequest& request) override {
    save_requests.push_back(request);
    return save_answer;
  }
};

// "$1,234.56" written independently of the code under test.
QString dollars_text(double value);

std::vector<std::unique_ptr<QObject>> make_chart_view_suites();
std::vector<std::unique_ptr<QObject>> make_what_if_suites();
std::vector<std::unique_ptr<QObject>> make_compare_suites();

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_WIDGET_FIXTURE_HPP
