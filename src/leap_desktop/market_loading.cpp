// Loading a ticker and an expiration: from a typed ticker to one chosen call.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/messages.hpp"
#include "leap_desktop/status_line.hpp"

namespace leap_desktop {
namespace {

// A load waits this long before the price line counts its seconds.
constexpr int SECONDS_BEFORE_COUNTING = 3;

}  // namespace

void LeapDesktopApp::load_ticker() {
  const auto normalized = normalized_ticker(ticker_entry_->text());
  if (!normalized) {
    _show_error(invalid_ticker_title(), invalid_ticker_text());
    return;
  }
  symbol_ = *normalized;
  ticker_entry_->setText(symbol_);
  clear_comparison_for_load();
  _busy(true);
  set_loading_line(loading_ticker_line(symbol_));

  // The list keeps showing its label (as a placeholder) while it has no choices.
  expiration_combo_->setEnabled(false);
  expiration_combo_->setPlaceholderText(expiration_combo_->currentIndex() >= 0
                                            ? expiration_combo_->currentText()
                                            : expiration_combo_->placeholderText());
  expiration_combo_->clear();
  _clear_calls();

  const std::uint64_t request = ++ticker_request_;
  ++chain_request_;  // a chain still loading belongs to the ticker before
  _run_background(recording_causes([load = core_calls_.get_leap_expirations,
                                    ticker = symbol_.toStdString()] { return load(ticker); }),
                  [this, request](auto result, std::exception_ptr error) {
                    if (request != ticker_request_) return;
                    _ticker_loaded(std::move(result), error);
                  });
}

void LeapDesktopApp::_busy(bool active) {
  if (active) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
  load_button_->setEnabled(!active);
}

void LeapDesktopApp::_ticker_loaded(std::optional<Logged<leap::ExpirationsAnswer>> result,
                                    std::exception_ptr error) {
  _busy(false);
  if (!result || !result->value.message.empty()) {
    // Nothing listed any more: the list shows nothing either.
    expiration_combo_->setPlaceholderText(QString());
  }
  if (!result) {
    set_price_line(QStringLiteral("Could not load ticker"));
    clear_comparison_after_failure(QString::fromStdString(failure_text(error)));
    _show_error(data_error_title(), QString::fromStdString(failure_text(error)), causes_of(error));
    return;
  }
  const leap::ExpirationsAnswer& answer = result->value;
  if (!answer.message.empty()) {
    set_price_line(QStringLiteral("No usable options data"));
    clear_comparison_after_failure(QString::fromStdString(answer.message));
    _show_error(options_unavailable_title(), QString::fromStdString(answer.message),
                result->causes);
    return;
  }
  current_price_ = answer.price;
  loaded_symbol_ = symbol_;
  set_price_line(price_line_text(symbol_, current_price_));

  // Each entry carries its date; the label is only what the user reads.
  expiration_combo_->clear();
  for (const auto& [expiration, dte] : answer.expirations) {
    const QString date = QString::fromStdString(expiration);
    expiration_combo_->addItem(expiration_label(date, dte), date);
  }
  expiration_combo_->setPlaceholderText(QString());
  expiration_combo_->setEnabled(true);
  if (expiration_combo_->count() > 0) {
    // The first LEAP, not the nearest reference date: calculating straight away must not
    // evaluate a days-long option as a LEAP. Not a pick by the user: starts nothing by itself.
    expiration_combo_->setCurrentIndex(first_leap_index(answer.expirations));
    load_expiration();
  }
  // A fresh load asks for a fresh comparison: now if its tab is in front, else when it is shown.
  compared_symbol_.clear();
  compare_if_shown();
}

void LeapDesktopApp::load_expiration() {
  const std::optional<QString> expiration = shown_expiration();
  if (!expiration) return;
  // Disabling hands the keyboard on to the table; it comes back when the chain is in, so arrow
  // keys can go on stepping through the list.
  expiration_focus_to_restore_ = expiration_focus_to_restore_ || expiration_combo_->hasFocus();
  expiration_combo_->setEnabled(false);
  set_loading_line(loading_chain_line(symbol_, *expiration));
  _clear_calls();

  const std::uint64_t request = ++chain_request_;
  _run_background(
      recording_causes([load = core_calls_.get_call_choices, ticker = symbol_.toStdString(),
                        date = expiration->toStdString()] { return load(ticker, date); }),
      [this, request](auto result, std::exception_ptr error) {
        if (request != chain_request_) return;
        _expiration_loaded(std::move(result), error);
      });
}

void LeapDesktopApp::_expiration_loaded(std::optional<Logged<leap::CallChoicesAnswer>> result,
                                        std::exception_ptr error) {
  expiration_combo_->setEnabled(true);
  if (std::exchange(expiration_focus_to_restore_, false)) {
    expiration_combo_->setFocus(Qt::OtherFocusReason);
  }
  set_price_line(price_line_text(symbol_, current_price_));
  if (!result) {
    _show_error(data_error_title(), QString::fromStdString(failure_text(error)), causes_of(error));
    return;
  }
  if (!result->value.message.empty()) {
    _show_error(options_unavailable_title(), QString::fromStdString(result->value.message),
                result->causes);
    return;
  }

  call_model_->set_calls(std::move(result->value.choices));
  if (wanted_call_ && wanted_call_->chain_request == chain_request_) {
    const std::optional<int> wanted = row_of_strike(wanted_call_->strike);
    wanted_call_.reset();
    if (wanted) {
      call_table_->select_only(*wanted);
      contract_selected();
      calculate_button_->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  const auto nearest = leap::nearest_the_money(
      call_model_->calls(), current_price_,
      [](const leap::CallChoice& call) { return std::optional(call.strike); });
  if (nearest) {
    call_table_->select_only(static_cast<int>(*nearest));
    contract_selected();
  }
}

void LeapDesktopApp::_clear_calls() {
  call_model_->clear();
  selected_call_.reset();
  call_liquidity_->show_call(std::nullopt);
  selection_label_->set_full_text(QStringLiteral("Select a call contract above"));
  calculate_button_->setEnabled(false);
}

void LeapDesktopApp::contract_selected() {
  const std::optional<int> row = call_table_->first_selected_row();
  if (!row) return;
  const auto call = call_model_->call(*row);
  if (!call) return;
  selected_call_ = call;
  call_liquidity_->show_call(selected_call_);
  selection_label_->set_full_text(selection_line(symbol_, *selected_call_));
  calculate_button_->setEnabled(true);
}

void LeapDesktopApp::set_price_line(const QString& text) {
  waiting_clock_.stop();
  loading_line_.clear();
  price_label_->set_full_text(text);
}

void LeapDesktopApp::set_loading_line(const QString& text) {
  price_label_->set_full_text(text);
  loading_line_ = text;
  loading_since_.start();
  waiting_clock_.start();
}

void LeapDesktopApp::show_waited_time() {
  const int seconds = static_cast<int>(loading_since_.elapsed() / 1000);
  if (loading_line_.isEmpty() || seconds < SECONDS_BEFORE_COUNTING) return;
  price_label_->set_full_text(waited_line(loading_line_, seconds));
}

}  // namespace leap_desktop
