#include <QComboBox>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>
#include <limits>

#include "leap_desktop/call_table.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

namespace leap_desktop {

void LeapDesktopApp::load_ticker() {
  const auto normalized = normalized_ticker(ticker_var.get());
  if (!normalized) {
    _show_error(QStringLiteral("Invalid ticker"),
                QStringLiteral("Use letters only, such as NVDA or BRK.B."));
    return;
  }
  symbol = *normalized;
  ticker_var.set(symbol);
  _busy(true, loading_ticker_line(symbol));

  const QString shown = expiration_var.get();
  expiration_combo->setEnabled(false);
  expiration_combo->clear();
  expiration_var.set(shown);
  _clear_calls();

  const std::uint64_t request = ++ticker_request_;
  ++chain_request_;  // a chain still loading belongs to the ticker before
  _run_background(
      [load = core_calls.get_leap_expirations, ticker = symbol.toStdString()] {
        return load(ticker);
      },
      [this, request](std::optional<leap::ExpirationsAnswer> result, std::exception_ptr error) {
        if (request != ticker_request_) return;
        _ticker_loaded(std::move(result), error);
      });
}

void LeapDesktopApp::_busy(bool active, const QString& message) {
  if (active) {
    root->setCursor(Qt::WaitCursor);
  } else {
    root->unsetCursor();
  }
  load_button->setEnabled(!active);
  if (!message.isEmpty()) price_var.set(message);
}

void LeapDesktopApp::_ticker_loaded(std::optional<leap::ExpirationsAnswer> result,
                                    std::exception_ptr error) {
  _busy(false);
  if (!result) {
    price_var.set(QStringLiteral("Could not load ticker"));
    _show_error(QStringLiteral("Data error"), QString::fromStdString(failure_text(error)));
    return;
  }
  if (!result->message.empty()) {
    price_var.set(QStringLiteral("No usable options data"));
    _show_error(QStringLiteral("Options unavailable"), QString::fromStdString(result->message));
    return;
  }
  current_price = result->price;
  price_var.set(price_line(symbol, current_price));

  expiration_map.clear();
  QStringList labels;
  for (const auto& [expiration, dte] : result->expirations) {
    const QString date = QString::fromStdString(expiration);
    const QString label = expiration_label(date, dte);
    labels << label;
    expiration_map[label] = date;
  }
  expiration_combo->clear();
  expiration_combo->addItems(labels);
  expiration_combo->setEnabled(true);
  if (!labels.isEmpty()) {
    expiration_var.set(labels.front());  // not a pick by the user: starts nothing by itself
    load_expiration();
  }
}

void LeapDesktopApp::load_expiration() {
  const auto found = expiration_map.find(expiration_var.get());
  if (found == expiration_map.end()) return;
  const QString expiration = found->second;
  expiration_combo->setEnabled(false);
  price_var.set(loading_chain_line(symbol, expiration));
  _clear_calls();

  const std::uint64_t request = ++chain_request_;
  _run_background([load = core_calls.get_call_choices, ticker = symbol.toStdString(),
                   date = expiration.toStdString()] { return load(ticker, date); },
                  [this, request, expiration](std::optional<leap::CallChoicesAnswer> result,
                                              std::exception_ptr error) {
                    if (request != chain_request_) return;
                    _expiration_loaded(expiration, std::move(result), error);
                  });
}

void LeapDesktopApp::_expiration_loaded(const QString& /*expiration*/,
                                        std::optional<leap::CallChoicesAnswer> result,
                                        std::exception_ptr error) {
  expiration_combo->setEnabled(true);
  price_var.set(price_line(symbol, current_price));
  if (!result) {
    _show_error(QStringLiteral("Data error"), QString::fromStdString(failure_text(error)));
    return;
  }
  if (!result->message.empty()) {
    _show_error(QStringLiteral("Options unavailable"), QString::fromStdString(result->message));
    return;
  }

  calls = std::move(result->choices);
  QTreeWidgetItem* nearest = nullptr;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto* row = add_call_row(contract_table, static_cast<int>(i), calls[i]);
    const double distance = std::abs(calls[i].strike - current_price);
    if (distance < best_distance) {
      best_distance = distance;
      nearest = row;
    }
  }
  if (nearest != nullptr) {
    contract_table->selectionModel()->setCurrentIndex(
        contract_table->indexFromItem(nearest),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Centred, so that the strikes on both sides show too.
    contract_table->scrollToItem(nearest, QAbstractItemView::PositionAtCenter);
    contract_selected();
  }
}

void LeapDesktopApp::_clear_calls() {
  contract_table->clear();
  calls.clear();
  selected_call.reset();
  selection_var.set(QStringLiteral("Select a call contract above"));
  calculate_button->setEnabled(false);
}

void LeapDesktopApp::contract_selected() {
  for (int i = 0; i < contract_table->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = contract_table->topLevelItem(i);
    if (!row->isSelected()) continue;
    const auto id = call_row_id(row);
    if (!id || *id < 0 || static_cast<std::size_t>(*id) >= calls.size()) return;
    selected_call = calls[static_cast<std::size_t>(*id)];
    selection_var.set(selection_line(symbol, *selected_call));
    calculate_button->setEnabled(true);
    return;
  }
}

}  // namespace leap_desktop
