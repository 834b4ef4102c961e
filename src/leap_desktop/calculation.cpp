#include <QLineEdit>

#include "leap_desktop/leap_desktop_app.hpp"

// The contract count, the calculation and the chart view: wired to their controls already, to
// be filled in with the calculation work.
namespace leap_desktop {

void LeapDesktopApp::_select_contract_text() {
  contracts_entry->selectAll();
}

void LeapDesktopApp::_adjust_contracts(int /*change*/) {}

std::optional<int> LeapDesktopApp::_contracts() {
  return std::nullopt;
}

void LeapDesktopApp::calculate() {}

void LeapDesktopApp::save_chart() {}

void LeapDesktopApp::_resize_chart() {}

}  // namespace leap_desktop
