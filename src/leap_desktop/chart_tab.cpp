#include "leap_desktop/chart_tab.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/chart_view_widget.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/styles.hpp"
#include "leap_desktop/what_if_controls.hpp"

namespace leap_desktop {
namespace {

bool is_empty(const leap_chart::WhatIf& what_if) {
  return !what_if.implied_vol && !what_if.date_line;
}

}  // namespace

ChartTab::ChartTab(std::string branding, QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedWidget;
  stack_->addWidget(make_fit_page());
  profit_view_ = new ProfitChartView(std::move(branding));
  profit_view_->setObjectName(QStringLiteral("profitChart"));
  stack_->addWidget(profit_view_);
  connect(profit_view_, &ProfitChartView::zoomChanged, this, &ChartTab::choose_page);

  what_if_ = new WhatIfControls;
  connect(what_if_, &WhatIfControls::whatIfChanged, this, &ChartTab::what_if_changed);
  what_if_panel_ = new QWidget;
  what_if_panel_->setFixedWidth(250);
  auto* panel_layout = new QVBoxLayout(what_if_panel_);
  panel_layout->setContentsMargins(12, 0, 0, 0);
  panel_layout->addWidget(what_if_);
  what_if_panel_->hide();

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(stack_, 1);
  body->addWidget(what_if_panel_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(make_actions());
  layout->addSpacing(8);
  layout->addLayout(body, 1);
}

QWidget* ChartTab::make_actions() {
  auto* actions = new QFrame;
  actions->setObjectName(QStringLiteral("chart_actions"));
  set_style_name(actions, "CardAlt");
  status_ = new QLabel(QStringLiteral("Calculate a contract to generate the chart."));
  status_->setObjectName(QStringLiteral("chart_status"));
  set_style_name(status_, "Muted");
  // In a narrow window the status wraps, rather than the buttons losing their room.
  status_->setWordWrap(true);

  what_if_toggle_ = new QToolButton;
  what_if_toggle_->setObjectName(QStringLiteral("chartWhatIf"));
  what_if_toggle_->setText(QStringLiteral("What if\u2026"));
  what_if_toggle_->setToolTip(
      QStringLiteral("Redraw the chart with another implied volatility, or mark a date."));
  what_if_toggle_->setCheckable(true);
  what_if_toggle_->setEnabled(false);
  connect(what_if_toggle_, &QToolButton::toggled, this, [this](bool on) {
    what_if_panel_->setVisible(on);
    // Hiding the controls also ends their what-if: what is on show is what they say.
    if (!on) what_if_->reset();
  });

  export_button_ = new QPushButton(QStringLiteral("Export grid as CSV"));
  export_button_->setObjectName(QStringLiteral("export_grid_button"));
  export_button_->setToolTip(
      QStringLiteral("Save the chart's profits (stock price rows by date columns) as a CSV file."));
  set_style_name(export_button_, "Secondary");
  export_button_->setEnabled(false);
  connect(export_button_, &QPushButton::clicked, this, &ChartTab::export_requested);

  save_button_ = new QPushButton(QStringLiteral("Save chart"));
  save_button_->setObjectName(QStringLiteral("save_button"));
  set_style_name(save_button_, "Secondary");
  save_button_->setEnabled(false);
  connect(save_button_, &QPushButton::clicked, this, &ChartTab::save_requested);

  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(status_, 1);
  row->addWidget(what_if_toggle_);
  row->addSpacing(6);
  row->addWidget(export_button_);
  row->addSpacing(6);
  row->addWidget(save_button_);
  return actions;
}

QWidget* ChartTab::make_fit_page() {
  fit_page_ = new QWidget;
  chart_view_ = new ChartView;
  chart_view_->setObjectName(QStringLiteral("chart_label"));
  connect(chart_view_, &ChartView::hoveredCellChanged, this, &ChartTab::show_fit_readout);
  connect(chart_view_, &ChartView::zoomRequested, this, &ChartTab::zoom_requested);

  const ChartFoot foot =
      make_chart_foot(QStringLiteral("chartReadout"), QStringLiteral("chartZoom"));
  fit_readout_ = foot.readout;
  fit_zoom_ = foot.zoom;
  fit_zoom_->setEnabled(false);
  connect(fit_zoom_, &QToolButton::clicked, this, [this] { zoom_requested({0.5, 0.5}); });

  auto* layout = new QVBoxLayout(fit_page_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(chart_view_, 1);
  layout->addLayout(foot.layout);
  return fit_page_;
}

void ChartTab::show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup) {
  setup_ = setup;
  chart_view_->set_chart(std::move(png));
  try {
    chart_view_->set_grid(leap_chart::profit_chart_grid(setup));
  } catch (const std::exception&) {
    // The chart was drawn from the same setup, so this does not happen; pointing just stays off.
    chart_view_->set_grid(std::nullopt);
  }
  what_if_->set_setup(setup);
  profit_view_->set_setup(setup);
  profit_view_->set_zoom(std::nullopt);
  status_->setText(QStringLiteral("Estimated P/L by stock price and date"));
  save_button_->setEnabled(true);
  export_button_->setEnabled(true);
  what_if_toggle_->setEnabled(true);
  fit_zoom_->setEnabled(true);
  show_fit_readout();
  choose_page();
}

const std::optional<std::vector<std::uint8_t>>& ChartTab::chart_bytes() const {
  return chart_view_->chart();
}

bool ChartTab::redrawn_view_on_show() const {
  return stack_->currentWidget() == profit_view_;
}

std::vector<std::uint8_t> ChartTab::png_on_show() const {
  if (is_empty(profit_view_->what_if())) {
    const auto& bytes = chart_bytes();
    return bytes ? *bytes : std::vector<std::uint8_t>{};
  }
  return profit_view_->png_for_saving();
}

std::optional<leap_chart::ChartGrid> ChartTab::grid_on_show() const {
  if (!setup_) return std::nullopt;
  if (is_empty(profit_view_->what_if())) return chart_view_->grid();
  return leap_chart::profit_chart_grid(*setup_, profit_view_->what_if());
}

void ChartTab::what_if_changed(const leap_chart::WhatIf& what_if) {
  profit_view_->set_what_if(what_if);
  choose_page();
}

void ChartTab::zoom_requested(QPointF chart_fraction) {
  if (!setup_) return;
  stack_->setCurrentWidget(profit_view_);
  profit_view_->zoom_at(1.0, chart_fraction);
  profit_view_->setFocus(Qt::OtherFocusReason);
}

void ChartTab::choose_page() {
  const bool redrawn = profit_view_->zoom() || !is_empty(profit_view_->what_if());
  QWidget* page = redrawn ? static_cast<QWidget*>(profit_view_) : fit_page_;
  if (stack_->currentWidget() == page) return;
  const bool had_focus = stack_->currentWidget()->isAncestorOf(focusWidget()) ||
                         stack_->currentWidget() == focusWidget();
  stack_->setCurrentWidget(page);
  if (had_focus) (redrawn ? static_cast<QWidget*>(profit_view_) : chart_view_)->setFocus();
}

void ChartTab::show_fit_readout() {
  const auto cell = chart_view_->hovered_cell();
  if (!setup_) {
    fit_readout_->clear();
  } else if (cell && chart_view_->grid()) {
    fit_readout_->setText(cell_readout(*chart_view_->grid(), *cell, setup_->total_cost));
  } else {
    fit_readout_->setText(CHART_FIT_HINT);
  }
}

}  // namespace leap_desktop
