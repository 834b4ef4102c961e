// The comparison tab in the window: comparing the loaded ticker's LEAPs, and taking one of them
// into the controls on the left.
#include <QComboBox>
#include <QPushButton>
#include <cmath>

#include "leap_desktop/call_table.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/results_notebook.hpp"

namespace leap_desktop {

void LeapDesktopApp::compare_if_shown() {
  CompareLeapsTab* tab = results_->compare_tab();
  // Only on demand: comparing asks for every LEAP chain of the ticker.
  if (results_->currentWidget() != tab->parentWidget() || loaded_symbol_.isEmpty()) return;
  if (compared_symbol_ == loaded_symbol_) return;
  compared_symbol_ = loaded_symbol_;
  tab->load(loaded_symbol_);
}

std::optional<int> LeapDesktopApp::row_of_strike(double strike) const {
  const auto& listed = call_model_->calls();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // Strikes come from the same chain; the tolerance only absorbs a round trip through text.
    if (std::abs(listed[i].strike - strike) < 1e-6) return static_cast<int>(i);
  }
  return std::nullopt;
}

void LeapDesktopApp::clear_comparison_for_load() {
  compared_symbol_.clear();
  results_->compare_tab()->clear("Cleared for $" + symbol_ +
                                 ": its LEAPs are compared when this tab is in front.");
}

void LeapDesktopApp::clear_comparison_after_failure(const QString& why) {
  results_->compare_tab()->clear("Nothing to compare: $" + symbol_ + " could not be loaded. " +
                                 why);
}

void LeapDesktopApp::choose_call(const QString& expiration, double strike) {
  CompareLeapsTab* tab = results_->compare_tab();
  const auto& comparison = tab->comparison();
  // A comparison of a ticker the window no longer shows says nothing about its lists.
  if (!comparison || QString::fromStdString(comparison->symbol) != loaded_symbol_ ||
      symbol_ != loaded_symbol_) {
    tab->explain(
        QStringLiteral("This row is of a ticker the window no longer shows: load it "
                       "again to use the row."));
    return;
  }
  if (!expiration_combo_->isEnabled()) {
    tab->explain(
        QStringLiteral("The window is still loading: double-click the row again when "
                       "it is done."));
    return;
  }
  const int index = expiration_combo_->findData(expiration);
  if (index < 0) {
    tab->explain(expiration + " is not among the expirations listed for $" + loaded_symbol_ +
                 " now: load the ticker again.");
    return;
  }
  if (index == expiration_combo_->currentIndex() && !call_model_->calls().empty()) {
    if (const std::optional<int> row = row_of_strike(strike)) {
      call_table_->select_only(*row);
      contract_selected();
      calculate_button_->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  expiration_combo_->setCurrentIndex(index);
  load_expiration();
  wanted_call_ = WantedCall{chain_request_, strike};
}

}  // namespace leap_desktop
