// The comparison tab in the window: comparing the loaded ticker's LEAPs, and taking one of them
// into the controls on the left.
#include <cmath>

#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/left_column.hpp"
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
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    // Strikes come from the same chain; the tolerance only absorbs a round trip through text.
    if (std::abs(calls_[i].strike - strike) < 1e-6) return static_cast<int>(i);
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
  if (!left_->expirations_enabled()) {
    tab->explain(
        QStringLiteral("The window is still loading: double-click the row again when "
                       "it is done."));
    return;
  }
  const std::optional<int> index = left_->index_of_expiration(expiration);
  if (!index) {
    tab->explain(expiration + " is not among the expirations listed for $" + loaded_symbol_ +
                 " now: load the ticker again.");
    return;
  }
  if (index == left_->shown_expiration_index() && !calls_.empty()) {
    if (const std::optional<int> row = row_of_strike(strike)) {
      left_->select_call(*row);
      left_->focus_calculate();
    }
    return;
  }
  left_->show_expiration(*index);
  load_expiration(expiration);
  wanted_call_ = WantedCall{chain_request_, strike};
}

}  // namespace leap_desktop
