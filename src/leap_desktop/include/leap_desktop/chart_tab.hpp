#ifndef LEAP_DESKTOP_CHART_TAB_HPP
#define LEAP_DESKTOP_CHART_TAB_HPP

#include <QString>
#include <QWidget>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace leap_desktop {

class ProfitChartView;
class StatusLine;
class WhatIfControls;

// The "Profit / loss chart" tab: the latest calculated chart in the one chart view, the line
// saying which setup it shows, and, after a later calculation failed, a line saying so. "What
// if…" opens its controls in one row above the chart, so the chart keeps the tab's width.
//
// Children: "chart_actions" with "chart_status", "chartWhatIf" (checkable: shows the what-if
// row), "export_grid_button" and "save_button"; "chartSetupLine"; "chartStaleLine" (hidden
// while the chart is the latest); "chartWhatIfRow" (the WhatIfControls); "chart_label" (the
// ProfitChartView). The containers between are left unnamed, so each named child's nearest
// named ancestor is the tab's page.
class ChartTab final : public QWidget {
  Q_OBJECT

 public:
  explicit ChartTab(std::string branding, QWidget* parent = nullptr);

  // A newly calculated chart and the setup it was drawn for; any what-if and zoom end, and the
  // stale line goes.
  void show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup);
  // A later calculation failed for `reason`: the chart on show stays and says so.
  void show_failure(const QString& reason);
  // The PNG of the latest calculated chart, exactly as drawn; null before the first.
  const std::shared_ptr<const std::vector<std::uint8_t>>& chart_bytes() const;
  // The chart on show as a PNG file: the calculated bytes, or the what-if chart drawn at full
  // size. Empty before the first chart.
  std::vector<std::uint8_t> png_on_show() const;
  // The grid of the chart on show (profits as the what-if has them).
  std::optional<leap_chart::ChartGrid> grid_on_show() const;
  // The setup of the chart on show, and the what-if on it.
  const std::optional<leap::LeapSetup>& setup() const;
  leap_chart::WhatIf what_if() const;
  ProfitChartView* view() const { return view_; }

 signals:
  void save_requested();
  void export_requested();

 private:
  QWidget* make_actions();

  QLabel* status_ = nullptr;
  QPushButton* what_if_toggle_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  StatusLine* setup_line_ = nullptr;
  StatusLine* stale_line_ = nullptr;
  WhatIfControls* what_if_ = nullptr;
  ProfitChartView* view_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CHART_TAB_HPP
