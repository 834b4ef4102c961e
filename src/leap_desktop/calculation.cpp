// The calculation: from the calculate button to the summary and the chart.
#include <leap/quote_text.hpp>

#include "leap_desktop/constants.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/left_column.hpp"
#include "leap_desktop/messages.hpp"
#include "leap_desktop/result_lines.hpp"
#include "leap_desktop/results_notebook.hpp"

namespace leap_desktop {
namespace {

// Joins the paragraphs with blank lines; an empty quotes text is left out, so it adds no blank
// lines at the end.
QString summary_of(const leap::LeapResult& result) {
  QStringList texts;
  for (const std::string& text : leap::format_leap_result(result)) {
    texts << QString::fromStdString(text);
  }
  // Under the report, what its quotes do not support, if anything.
  if (const std::string quotes = leap::quotes_text(result); !quotes.empty()) {
    texts << QString::fromStdString(quotes);
  }
  return texts.join(QStringLiteral("\n\n"));
}

}  // namespace

// Does nothing without a shown expiration and a selected call. Otherwise it disables the button
// and sets the wait cursor, which _calculation_finished() undoes.
void LeapDesktopApp::calculate(int contracts) {
  const std::optional<QString> expiration = shown_expiration();
  if (!expiration || !selected_call_) return;

  left_->set_calculate_enabled(false);
  setCursor(Qt::WaitCursor);
  results_->set_summary(QStringLiteral("Calculating live option P/L and generating chart\u2026"));
  results_->calculation_started(
      request_line(symbol_, selected_call_->strike, *expiration, contracts));

  // The work captures copies of its inputs and not the window, so a selection changed meanwhile
  // does not alter a running calculation. Only the completion handler uses `this`.
  _run_background(
      recording_causes([evaluate = core_calls_.evaluate_leap, draw = core_calls_.build_profit_chart,
                        ticker = symbol_.toStdString(), strike = selected_call_->strike,
                        date = expiration->toStdString(), contracts] {
        CalculationOutcome outcome{evaluate(ticker, strike, date, contracts), std::nullopt};
        // Without a setup there is nothing to draw, and the chart stays nullopt.
        if (outcome.result.setup) outcome.chart = draw(*outcome.result.setup, BRAND);
        return outcome;
      }),
      [this](auto payload, std::exception_ptr error) {
        _calculation_finished(std::move(payload), error);
      });
}

void LeapDesktopApp::_calculation_finished(std::optional<Logged<CalculationOutcome>> payload,
                                           std::exception_ptr error) {
  // Done before any branch, so the early returns below also leave the button and cursor restored.
  unsetCursor();
  left_->set_calculate_enabled(true);
  if (!payload) {
    const QString message = QString::fromStdString(failure_text(error));
    results_->set_summary(QStringLiteral("Calculation failed: ") + message);
    results_->calculation_failed(message);
    _show_error(calculation_error_title(), message, causes_of(error));
    return;
  }
  CalculationOutcome& outcome = payload->value;
  results_->set_summary(summary_of(outcome.result));
  // The calculation ran but gave an error text or no setup. The summary already shows the result's
  // text, so no error dialog opens here, unlike for an exception above.
  if (!outcome.result.error.empty() || !outcome.result.setup) {
    results_->calculation_failed(QString::fromStdString(outcome.result.error));
    return;
  }
  results_->calculation_succeeded(*outcome.result.setup);
  // A missing chart does not undo the success already reported; only the drawing is skipped.
  if (!outcome.chart) return;
  results_->show_chart(std::move(*outcome.chart), *outcome.result.setup);
}

}  // namespace leap_desktop
