#ifndef LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP
#define LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP

#include <QTabWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace leap_desktop {

class AnalysisPanel;
class ChartView;

// The results column: the report of the last calculation on the "Setup summary" tab, and its
// chart with the save button on the "Profit / loss chart" tab.
class ResultsNotebook final : public QTabWidget {
  Q_OBJECT

 public:
  explicit ResultsNotebook(QWidget* parent = nullptr);

  // Replaces the whole report; the user can only read it.
  void set_summary(const QString& text);
  QString summary() const;

  // Shows a new chart, makes it the one to save, and brings the chart tab to the front.
  void show_chart(std::vector<std::uint8_t> png);
  const std::optional<std::vector<std::uint8_t>>& chart_bytes() const;

  // The "Analysis" tab: the figures of the last calculated setup.
  AnalysisPanel* analysis_panel() const { return analysis_; }

 signals:
  void save_requested();

 private:
  QWidget* make_summary_tab();
  QWidget* make_chart_tab();
  QWidget* make_analysis_tab();

  QPlainTextEdit* summary_text_ = nullptr;
  QLabel* chart_status_ = nullptr;
  QPushButton* save_button_ = nullptr;
  ChartView* chart_view_ = nullptr;
  AnalysisPanel* analysis_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_RESULTS_NOTEBOOK_HPP
