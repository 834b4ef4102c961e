// Loading a ticker and an expiration: from a typed ticker to one chosen call.
#include <utility>

#include "leap_common/dates.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/left_column.hpp"
#include "leap_desktop/messages.hpp"

namespace leap_desktop {

void LeapDesktopApp::load_ticker(const QString& typed) {
  const auto normalized = normalized_ticker(typed);
  if (!normalized) {
    _show_error(invalid_ticker_title(), invalid_ticker_text());
    left_->focus_ticker();
    return;
  }
  symbol_ = *normalized;
  left_->set_ticker_text(symbol_);
  clear_comparison_for_load();
  _busy(true);
  left_->show_waiting(loading_ticker_line(symbol_));
  left_->empty_expirations();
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
  left_->set_loading(active);
}

void LeapDesktopApp::_ticker_loaded(std::optional<Logged<leap::ExpirationsAnswer>> result,
                                    std::exception_ptr error) {
  _busy(false);
  if (!result || !result->value.message.empty()) {
    // Nothing listed any more: the list shows nothing either.
    left_->forget_expiration_label();
  }
  if (!result) {
    left_->show_status(QStringLiteral("Could not load ticker"));
    clear_comparison_after_failure(QString::fromStdString(failure_text(error)));
    _show_error(data_error_title(), QString::fromStdString(failure_text(error)), causes_of(error));
    left_->focus_ticker();  // "Ticker not found": the next try replaces what was typed
    return;
  }
  const leap::ExpirationsAnswer& answer = result->value;
  if (!answer.message.empty()) {
    left_->show_status(QStringLiteral("No usable options data"));
    clear_comparison_after_failure(QString::fromStdString(answer.message));
    _show_error(options_unavailable_title(), QString::fromStdString(answer.message),
                result->causes);
    left_->focus_ticker();
    return;
  }
  current_price_ = answer.price;
  loaded_symbol_ = symbol_;
  left_->show_status(price_line_text(symbol_, current_price_));

  std::vector<ExpirationChoice> choices;
  for (const auto& [expiration, dte] : answer.expirations) {
    const QString date = QString::fromStdString(expiration);
    choices.push_back({date, expiration_label(date, dte)});
  }
  // The first LEAP, not the nearest reference date: calculating straight away must not
  // evaluate a days-long option as a LEAP. Not a pick by the user: starts nothing by itself.
  left_->fill_expirations(choices, first_leap_index(answer.expirations));
  if (const std::optional<QString> shown = left_->shown_expiration()) load_expiration(*shown);
  // A fresh load asks for a fresh comparison: now if its tab is in front, else when it is shown.
  compared_symbol_.clear();
  compare_if_shown();
}

void LeapDesktopApp::load_expiration(const QString& expiration) {
  left_->hold_expirations();
  left_->show_waiting(loading_chain_line(symbol_, expiration));
  _clear_calls();

  const std::uint64_t request = ++chain_request_;
  chain_expiration_ = expiration;
  _run_background(
      recording_causes([load = core_calls_.get_call_choices, ticker = symbol_.toStdString(),
                        date = expiration.toStdString()] { return load(ticker, date); }),
      [this, request](auto result, std::exception_ptr error) {
        if (request != chain_request_) return;
        _expiration_loaded(std::move(result), error);
      });
}

void LeapDesktopApp::_expiration_loaded(std::optional<Logged<leap::CallChoicesAnswer>> result,
                                        std::exception_ptr error) {
  left_->release_expirations();
  left_->show_status(price_line_text(symbol_, current_price_));
  left_->show_market_state(result ? result->value.market_state : std::nullopt);
  if (!result) {
    _show_error(data_error_title(), QString::fromStdString(failure_text(error)), causes_of(error));
    return;
  }
  if (!result->value.message.empty()) {
    _show_error(options_unavailable_title(), QString::fromStdString(result->value.message),
                result->causes);
    return;
  }

  calls_ = std::move(result->value.choices);
  // Each call's quote is judged at the loaded price and the expiration's days to expiry.
  std::optional<leap::QuoteContext> context;
  const leap::Date today = leap::today_local();
  if (const auto expiry = leap::parse_date(chain_expiration_.toStdString())) {
    context = leap::QuoteContext{current_price_, leap::days_between(today, *expiry), today, 0.0};
  }
  if (wanted_call_ && wanted_call_->chain_request == chain_request_) {
    const std::optional<int> wanted = row_of_strike(wanted_call_->strike);
    wanted_call_.reset();
    if (wanted) {
      left_->fill_calls(calls_, wanted, context);
      left_->focus_calculate();
      return;
    }
  }
  const auto nearest = leap::nearest_the_money(
      calls_, current_price_,
      [](const leap::CallChoice& call) { return std::optional(call.strike); });
  left_->fill_calls(calls_, nearest ? std::optional(static_cast<int>(*nearest)) : std::nullopt,
                    context);
}

void LeapDesktopApp::_clear_calls() {
  calls_.clear();
  selected_call_.reset();
  left_->clear_calls();
}

void LeapDesktopApp::contract_selected(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= calls_.size()) return;
  selected_call_ = calls_[static_cast<std::size_t>(row)];
  left_->show_selected_call(*selected_call_, selection_line(symbol_, *selected_call_));
}

}  // namespace leap_desktop
