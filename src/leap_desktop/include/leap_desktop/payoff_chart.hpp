#ifndef LEAP_DESKTOP_PAYOFF_CHART_HPP
#define LEAP_DESKTOP_PAYOFF_CHART_HPP

#include <QString>
#include <QWidget>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace leap_desktop {

// Evenly spaced stock prices of the payoff chart, before the marks are added.
inline constexpr int PAYOFF_CHART_POINTS = 200;

// The stock prices (per share) the payoff chart samples: PAYOFF_CHART_POINTS evenly over the
// profit chart's rows (0.7 to about 2.17 times today's price; further up when the breakeven lies
// beyond 0.8 times the top row), with the rows themselves, today's price, the strike and the
// breakeven added exactly, so that the kink at the strike and both marks fall on points.
// Ascending and distinct.
std::vector<double> payoff_prices(const leap::LeapSetup& setup);

// The profit of the whole position by stock price, as leap::payoff_curves has it: at expiry,
// today and, when one is set, at a what-if date in between; the same money in shares as a
// dashed line; the breakeven and today's price as vertical marks. Pointing at the chart reads
// the price and the profit of each line under it.
//
// From the keyboard the chart view takes the focus and a price cursor starts at today's price:
// Left and Right step it through the heat map's row prices, Page Up and Page Down five rows,
// Home and End to the lowest and highest. The cursor is read as pointing is, and the same text
// is the view's accessible description.
//
// Series by object name: "payoff_expiry", "payoff_today", "payoff_what_if" (only with a what-if
// date), "payoff_shares", "payoff_breakeven", "payoff_price". Children: "payoff_view" (the chart
// view), "payoff_legend", "payoff_readout" (the line that reads the pointed price).
class PayoffChart : public QWidget {
  Q_OBJECT

 public:
  explicit PayoffChart(QWidget* parent = nullptr);

  // Draws the curves of `setup` under `options`; `analysis` is analyze_setup's answer for the
  // same two (the shares line takes its same_money_shares). `what_if_days_left` adds the curve
  // at that many days before expiry when it lies strictly between expiry and today.
  void show_setup(const leap::LeapSetup& setup, const leap::PositionAnalysis& analysis,
                  const leap::AnalysisOptions& options, std::optional<int> what_if_days_left);
  void clear();

  // The series named as above, or null when the chart does not show it.
  QLineSeries* series(const QString& name) const;
  // What the readout says when the pointer is at `price` (per share); empty without a setup.
  QString readout_at(double price) const;
  QChartView* view() const { return view_; }
  // The price the keyboard cursor is at, if it has been placed since the last setup.
  std::optional<double> cursor_price() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Shown {
    leap::LeapSetup setup;
    leap::AnalysisOptions options;
    leap::PositionAnalysis analysis;
    std::vector<int> days_left;  // expiry, today, then the what-if date if any
    std::vector<double> prices;  // payoff_prices of the setup
  };

  void pointed(std::optional<double> price);
  // The readout, the pointer line and the view's accessible description for `price`, or idle.
  void read_at(std::optional<double> price);
  // A key for the price cursor; false when it is not one of its keys.
  bool cursor_key(int key);
  void cursor_shown();
  QLineSeries* named(const char* name) const;
  QString curve_name(int days_left) const;
  void reserve_readout_height();

  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QValueAxis* price_axis_ = nullptr;
  QValueAxis* profit_axis_ = nullptr;
  std::vector<QLineSeries*> series_;  // owned by the chart
  QLineSeries* pointer_ = nullptr;
  QLabel* legend_ = nullptr;
  QLabel* readout_ = nullptr;
  std::optional<Shown> shown_;
  std::vector<double> cursor_prices_;  // the heat map's row prices, ascending
  std::optional<std::size_t> cursor_;  // index into cursor_prices_
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_PAYOFF_CHART_HPP
