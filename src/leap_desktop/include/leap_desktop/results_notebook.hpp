#ifndef LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP
#define LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP

#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace leap_desktop {

class AnalysisPanel;
class ChartTab;
class CompareLeapsTab;
class StatusLine;

// The results column: the report of the last calculation on the "Setup summary" tab (with
// "Copy report"), its chart on the "Profit / loss chart" tab, its figures on the "Analysis" tab,
// and the ticker's LEAPs side by side on the "Compare LEAPs" tab.
class ResultsNotebook final : public QTabWidget {
  Q_OBJECT

 public:
  // `branding` goes on charts drawn anew; `compare` loads the comparison of a symbol.
  ResultsNotebook(std::string branding,
                  std::function<leap::LeapComparison(const std::string& symbol)> compare,
                  QWidget* parent = nullptr);

  // Replaces the whole report; the user can only read it.
  void set_summary(const QString& text);
  QString summary() const;

  // A calculation asked for: the report's setup line names it (as request_line writes it).
  void calculation_started(const QString& request);
  // A calculation gave `setup`: the report's line names it, the analysis shows it.
  void calculation_succeeded(const leap::LeapSetup& setup);
  // A calculation failed or answered with an error: the chart and the analysis keep what they
  // show and say in one line that it is the last successful calculation, and why.
  void calculation_failed(const QString& reason);

  // Shows a new chart of `setup`, makes it the one to save, and brings the chart tab to the
  // front.
  void show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup);
  const std::shared_ptr<const std::vector<std::uint8_t>>& chart_bytes() const;
  ChartTab* chart_tab() const { return chart_tab_; }

  // The "Analysis" tab: the figures of the last calculated setup.
  AnalysisPanel* analysis_panel() const { return analysis_; }
  CompareLeapsTab* compare_tab() const { return compare_; }

 private:
  QWidget* make_summary_tab();
  QWidget* make_analysis_tab();
  QWidget* make_compare_tab(std::function<leap::LeapComparison(const std::string&)> compare);

  QPlainTextEdit* summary_text_ = nullptr;
  QPushButton* copy_button_ = nullptr;
  QLabel* copied_note_ = nullptr;
  StatusLine* summary_setup_line_ = nullptr;
  StatusLine* analysis_stale_line_ = nullptr;
  ChartTab* chart_tab_ = nullptr;
  AnalysisPanel* analysis_ = nullptr;
  CompareLeapsTab* compare_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP
