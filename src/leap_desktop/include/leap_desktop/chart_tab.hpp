#ifndef LEAP_DESKTOP_CHART_TAB_HPP
#define LEAP_DESKTOP_CHART_TAB_HPP

#include <QWidget>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace leap_desktop {

class ChartView;
class ProfitChartView;
class WhatIfControls;

// The "Profit / loss chart" tab. The calculated chart shows fitted in "chart_label"; pointing
// at it reads a cell. Asking for the chart at its own size, or for a "what if", shows
// "profitChart" instead, which draws the chart anew for what is asked; fitted again without a
// what-if, "chart_label" is back.
//
// Children: "chart_actions" with "chart_status", "chartWhatIf" (checkable: shows the what-if
// controls), "export_grid_button" and "save_button"; below them either "chart_label" with
// "chartReadout" and "chartZoom", or "profitChart"; and the WhatIfControls. The containers
// between are left unnamed, so each named child's nearest named ancestor is the tab's page.
class ChartTab final : public QWidget {
  Q_OBJECT

 public:
  explicit ChartTab(std::string branding, QWidget* parent = nullptr);

  // A newly calculated chart and the setup it was drawn for; any what-if and zoom end.
  void show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup);
  // The PNG of the latest calculated chart, exactly as drawn.
  const std::optional<std::vector<std::uint8_t>>& chart_bytes() const;
  // The chart on show as a PNG file: the calculated bytes, or the what-if chart drawn at full
  // size. Empty before the first chart.
  std::vector<std::uint8_t> png_on_show() const;
  // The grid of the chart on show (profits as the what-if has them).
  std::optional<leap_chart::ChartGrid> grid_on_show() const;
  // The setup of the chart on show.
  const std::optional<leap::LeapSetup>& setup() const { return setup_; }
  bool redrawn_view_on_show() const;

 signals:
  void save_requested();
  void export_requested();

 private:
  QWidget* make_actions();
  QWidget* make_fit_page();
  void what_if_changed(const leap_chart::WhatIf& what_if);
  void zoom_requested(QPointF chart_fraction);
  void choose_page();
  void show_fit_readout();

  std::optional<leap::LeapSetup> setup_;

  QLabel* status_ = nullptr;
  QToolButton* what_if_toggle_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* fit_page_ = nullptr;
  ChartView* chart_view_ = nullptr;
  QLabel* fit_readout_ = nullptr;
  QToolButton* fit_zoom_ = nullptr;
  ProfitChartView* profit_view_ = nullptr;
  QWidget* what_if_panel_ = nullptr;
  WhatIfControls* what_if_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CHART_TAB_HPP
