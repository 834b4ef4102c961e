#ifndef LEAP_DESKTOP_ANALYSIS_PANEL_HPP
#define LEAP_DESKTOP_ANALYSIS_PANEL_HPP

#include <QString>
#include <QWidget>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <optional>

class QGridLayout;
class QLabel;

namespace leap_desktop {

// The analysis of the current contract as a grid of figures with units, each with a one-sentence
// tooltip. Value labels: "analysisDelta", "analysisGamma", "analysisTheta", "analysisVega",
// "analysisProbabilityOfProfit", "analysisTarget0".."analysisTarget3" (one per target gain),
// "analysisModelValue", "analysisExpectedProfit", "analysisExtrinsicPerMonth",
// "analysisBreakevenMove", "analysisLeverage"; "analysisNotes" when the model left notes.
class AnalysisPanel : public QWidget {
  Q_OBJECT

 public:
  explicit AnalysisPanel(QWidget* parent = nullptr);

  // Analyses the setup on the calling thread (a few microseconds) and shows it.
  void set_setup(const leap::LeapSetup& setup);
  void clear();
  const std::optional<leap::PositionAnalysis>& analysis() const { return analysis_; }

  // The figures as lines of "label: value", for the clipboard; empty without a setup.
  QString report_text() const;

 private:
  QLabel* add_row(const QString& name, const QString& label, const QString& tip);

  std::optional<leap::PositionAnalysis> analysis_;
  QGridLayout* grid_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* notes_ = nullptr;
  int rows_ = 0;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_ANALYSIS_PANEL_HPP
