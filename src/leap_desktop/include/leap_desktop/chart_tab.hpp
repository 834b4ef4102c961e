#ifndef LEAP_DESKTOP_CHART_TAB_HPP
#define LEAP_DESKTOP_CHART_TAB_HPP

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace leap_desktop {

class CompletionMailbox;
class Dialogs;
class ProfitChartView;
class StatusLine;
class WhatIfControls;

// The "Profit / loss chart" tab: the latest calculated chart in the one chart view, the line
// saying which setup it shows, and, after a later calculation failed, a line saying so. "What
// if…" opens its controls in one row above the chart, so the chart keeps the tab's width. The
// tab saves the chart on show and exports its grid itself.
//
// Children: "chart_actions" with "chart_status", "chart_saved_note" (shown after a save or an
// export), "chart_what_if" (checkable: shows the what-if
// row), "export_grid_button" and "save_button"; "chart_setup_line"; "chart_stale_line" (hidden
// while the chart is the latest); "chart_what_if_row" (the WhatIfControls); "chart_label" (the
// ProfitChartView). The containers between are left unnamed, so each named child's nearest
// named ancestor is the tab's page.
class ChartTab final : public QWidget {
  Q_OBJECT

 public:
  explicit ChartTab(std::string branding, QWidget* parent = nullptr);
  ~ChartTab() override;

  // Where saving and exporting ask for a file and report a failure, and the symbol that names
  // a saved chart whose setup has none.
  void set_saving(std::shared_ptr<Dialogs> dialogs, std::function<QString()> file_symbol);

  // A newly calculated chart and the setup it was drawn for; any what-if and zoom end, and the
  // stale line goes.
  void show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup);
  // The Analysis tab's dividend yield, percent a year (0: none). The what-if prices with it
  // while its controls are open and says so; the calculated chart assumes none and says that.
  void set_dividend_yield(double percent);
  // A later calculation failed for `reason`: the chart on show stays and says so.
  void show_failure(const QString& reason);
  // The PNG of the latest calculated chart, exactly as drawn; null before the first.
  const std::shared_ptr<const std::vector<std::uint8_t>>& chart_bytes() const;
  // The grid of the chart on show (profits as the what-if has them).
  std::optional<leap_chart::ChartGrid> grid_on_show() const;
  // The setup of the chart on show, and the what-if on it.
  const std::optional<leap::LeapSetup>& setup() const;
  leap_chart::WhatIf what_if() const;
  ProfitChartView* view() const { return view_; }

  // "Save chart": asks for a file (named after the setup and any what-if), then writes the
  // calculated PNG as it is, or, with a what-if, the chart on show drawn at full size on a worker.
  // Nothing before the first chart.
  void save_chart();
  // "Export grid as CSV": the grid on show, named after its setup and any what-if.
  void export_grid();

 signals:
  // A chart was written to a file (after its drawing, when it had to be drawn).
  void chartSaved(const QString& path);
  // The what-if on the chart changed (after the chart itself took it).
  void whatIfChanged(const leap_chart::WhatIf& what_if);

 private:
  QWidget* make_actions();
  // The controls' what-if, with the dividend yield while they are open, to the view and the
  // setup line.
  void apply_what_if();
  // "Saved {file name}" beside the buttons, until the next chart.
  void show_saved(const QString& path);
  void write_chart(const QString& path, const std::vector<std::uint8_t>& png);

  std::string branding_;
  std::shared_ptr<Dialogs> dialogs_;
  std::function<QString()> file_symbol_;
  std::shared_ptr<CompletionMailbox> mailbox_;
  std::optional<double> dividend_yield_;
  QLabel* status_ = nullptr;
  QLabel* saved_note_ = nullptr;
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
