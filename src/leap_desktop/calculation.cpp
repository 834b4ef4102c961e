#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "leap_desktop/constants.hpp"
#include "leap_desktop/contract_count.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

// The contract count and the calculation: from the calculate button to the summary and the chart.
namespace leap_desktop {
namespace {

QString summary_of(const leap::LeapResult& result) {
  QStringList texts;
  for (const std::string& text : leap::format_leap_result(result)) {
    texts << QString::fromStdString(text);
  }
  return texts.join(QStringLiteral("\n\n"));
}

}  // namespace

void LeapDesktopApp::_select_contract_text() {
  contracts_entry->selectAll();
}

void LeapDesktopApp::_adjust_contracts(int change) {
  contracts_var.set(QString::number(adjusted_contract_count(contracts_var.get(), change)));
  contracts_entry->setFocus(Qt::OtherFocusReason);
  contracts_entry->selectAll();
}

std::optional<int> LeapDesktopApp::_contracts() {
  const auto count = valid_contract_count(contracts_var.get());
  if (!count) {
    _show_error(QStringLiteral("Invalid contracts"),
                QStringLiteral("Enter a whole number from 1 through 500."));
  }
  return count;
}

void LeapDesktopApp::calculate() {
  // The box of the count check comes first; what it lets run meanwhile is seen by the look-ups.
  const std::optional<int> count = _contracts();
  const auto found = expiration_map.find(expiration_var.get());
  if (!count || found == expiration_map.end() || !selected_call) return;

  calculate_button->setEnabled(false);
  root->setCursor(Qt::WaitCursor);
  _set_summary(QStringLiteral("Calculating live option P/L and generating chart\u2026"));

  _run_background(
      [evaluate = core_calls.evaluate_leap, draw = core_calls.build_profit_chart,
       ticker = symbol.toStdString(), strike = selected_call->strike,
       expiration = found->second.toStdString(), contracts = *count] {
        CalculationOutcome outcome{evaluate(ticker, strike, expiration, contracts), std::nullopt};
        if (outcome.result.setup) outcome.chart = draw(*outcome.result.setup, BRAND);
        return outcome;
      },
      [this](std::optional<CalculationOutcome> payload, std::exception_ptr error) {
        _calculation_finished(std::move(payload), error);
      });
}

void LeapDesktopApp::_calculation_finished(std::optional<CalculationOutcome> payload,
                                           std::exception_ptr error) {
  root->unsetCursor();
  calculate_button->setEnabled(true);
  if (!payload) {
    const QString message = QString::fromStdString(failure_text(error));
    _set_summary(QStringLiteral("Calculation failed: ") + message);
    _show_error(QStringLiteral("Calculation error"), message);
    return;
  }
  _set_summary(summary_of(payload->result));
  if (!payload->result.error.empty() || !payload->chart) return;

  chart_bytes = std::move(payload->chart);
  chart_status->setText(QStringLiteral("Estimated P/L by stock price and date"));
  save_button->setEnabled(true);
  _resize_chart();
  notebook->setCurrentWidget(chart_tab);
}

void LeapDesktopApp::_set_summary(const QString& text) {
  summary_text->setReadOnly(false);
  summary_text->setPlainText(text);
  summary_text->setReadOnly(true);
}

}  // namespace leap_desktop
