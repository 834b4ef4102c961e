#ifndef LEAP_DESKTOP_ANALYSIS_PANEL_HPP
#define LEAP_DESKTOP_ANALYSIS_PANEL_HPP

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/leap.hpp>
#include <optional>
#include <vector>

class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace leap_desktop {

class PayoffChart;

// From this width on the payoff chart sits beside the figures (in two columns); narrower, above
// them, the figures in two columns from ANALYSIS_TWO_COLUMNS_WIDTH on and in one below it.
inline constexpr int ANALYSIS_SIDE_BY_SIDE_WIDTH = 1100;
inline constexpr int ANALYSIS_TWO_COLUMNS_WIDTH = 640;
// The payoff chart's height at least when it sits above the figures.
inline constexpr int ANALYSIS_STACKED_CHART_HEIGHT = 360;

// The analysis of the current contract: the payoff chart beside or above the figures, grouped
// (Position, Greeks, Probabilities, Costs, Against shares), each with its unit and a one-sentence
// tooltip; the model's assumptions in one line and the dividend yield they use.
//
// The rows are the figures of leap::position_figures() with a group, in its order; value labels
// are named "analysis_" + the figure's name (and "_0".. for a figure of each target):
// "analysis_model_value", "analysis_expected_profit", "analysis_breakeven_move",
// "analysis_leverage"; "analysis_delta", "analysis_gamma", "analysis_theta", "analysis_vega",
// "analysis_rho"; "analysis_probability_of_profit", "analysis_target_0".."analysis_target_3" (one
// per target gain); "analysis_cost_at_mid", "analysis_cost_at_ask", "analysis_breakeven_at_ask",
// "analysis_spread", "analysis_open_interest", "analysis_extrinsic_per_month";
// "analysis_stock_equivalent", "analysis_same_money_shares",
// "analysis_vs_shares_0".."analysis_vs_shares_3". Also "analysis_assumptions",
// "analysis_dividend_yield" (QDoubleSpinBox, percent a year), "analysis_notes" when the model left
// notes, and the PayoffChart "analysis_payoff".
class AnalysisPanel : public QWidget {
  Q_OBJECT

 public:
  explicit AnalysisPanel(QWidget* parent = nullptr);

  // Analyses the setup on the calling thread (microseconds) and shows it with its curves; the
  // what-if date goes, the dividend yield stays as entered.
  void set_setup(const leap::LeapSetup& setup);
  void clear();
  const std::optional<leap::PositionAnalysis>& analysis() const { return analysis_; }
  // The options the figures and curves were computed with (the dividend yield as a fraction).
  leap::AnalysisOptions options() const;

  // Adds the curve at a what-if date, `days_from_today` days after today (the chart tab's date
  // line); none, today or expiry draw no extra curve.
  void set_what_if_date(std::optional<int> days_from_today);

  PayoffChart* payoff_chart() const { return payoff_; }

  // The figures as lines of "label: value" under their group names, for the clipboard; empty
  // without a setup.
  QString report_text() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Row {
    QLabel* caption = nullptr;
    QLabel* value = nullptr;
    QString group;
    const leap::PositionFigure* figure = nullptr;
    std::size_t target = 0;  // for a figure of each price target
    QString tip;             // the figure's explanation
  };

  struct Group {
    QWidget* block = nullptr;  // its heading and its rows
    int rows = 0;
  };
  struct Arrangement {
    bool side_by_side = false;
    int figure_columns = 1;
    friend bool operator==(const Arrangement&, const Arrangement&) = default;
  };
  static Arrangement arrangement_for(int width);
  void arrange(int width);
  void make_figures();
  void start_group(const QString& name);
  void add_row(const leap::PositionFigure& figure, std::size_t target);
  void recompute();
  void show_figures(const leap::LeapSetup& setup, const leap::PositionAnalysis& a);

  std::optional<leap::LeapSetup> setup_;
  std::optional<leap::PositionAnalysis> analysis_;
  std::optional<int> what_if_date_;

  QLabel* title_ = nullptr;
  QLabel* assumptions_ = nullptr;
  QDoubleSpinBox* dividend_yield_ = nullptr;
  QGridLayout* body_ = nullptr;  // the chart and the figures
  PayoffChart* payoff_ = nullptr;
  QWidget* figures_ = nullptr;
  QHBoxLayout* figure_row_ = nullptr;             // the two columns side by side
  std::array<QVBoxLayout*, 2> figure_columns_{};  // the groups, in one or both
  QGridLayout* grid_ = nullptr;                   // the group being built
  std::vector<Group> groups_;
  std::optional<Arrangement> arranged_;
  QLabel* notes_ = nullptr;
  std::vector<Row> rows_;
  QString group_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_ANALYSIS_PANEL_HPP
