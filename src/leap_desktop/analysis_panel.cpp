/*
 * Shows one option position as a payoff chart with grouped figures, and prices it again whenever
 * the setup or the dividend yield changes. The constructor makes the figure rows once; filling,
 * clearing and the text report then walk those same rows. A new setup and an edited yield both go
 * through recompute(), which renews the stored analysis, the figure texts and the chart, while a
 * what-if date redraws the chart alone. A change of width moves the existing widgets between
 * layouts and leaves their contents alone.
 */
#include "leap_desktop/analysis_panel.hpp"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <leap/figures.hpp>

#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/liquidity.hpp"
#include "leap_desktop/payoff_chart.hpp"
#include "leap_desktop/result_lines.hpp"

namespace leap_desktop {
namespace {

// The groups in the order the window shows them.
constexpr leap::FigureGroup GROUPS[] = {leap::FigureGroup::position, leap::FigureGroup::greeks,
                                        leap::FigureGroup::probabilities, leap::FigureGroup::costs,
                                        leap::FigureGroup::against_shares};

QString text_of(const std::string& text) {
  return QString::fromStdString(text);
}

// The figures of one group in their window order.
std::vector<const leap::PositionFigure*> figures_of(leap::FigureGroup group) {
  // These pointers end up in rows_ for as long as the panel lives, so the elements
  // position_figures() hands out must stay in place that long.
  std::vector<const leap::PositionFigure*> figures;
  for (const auto& figure : leap::position_figures()) {
    if (figure.group == group) figures.push_back(&figure);
  }
  // Stable, so figures with the same window_order keep the order of the source table.
  std::stable_sort(figures.begin(), figures.end(),
                   [](const auto* a, const auto* b) { return a->window_order < b->window_order; });
  return figures;
}

// The object name of a value label: a per-target figure called "x" gives "analysis_x_0",
// "analysis_x_1" and so on, any other just "analysis_x".
QString row_name(const leap::PositionFigure& figure, std::size_t target) {
  QString name = "analysis_" + QString::fromUtf8(figure.name.data(), figure.name.size());
  return figure.per_target ? name + "_" + QString::number(target) : name;
}

}  // namespace

AnalysisPanel::AnalysisPanel(QWidget* parent) : QWidget(parent) {
  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("analysis_title"));
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);

  assumptions_ = new QLabel;
  assumptions_->setObjectName(QStringLiteral("analysis_assumptions"));
  assumptions_->setWordWrap(true);
  assumptions_->setToolTip(QStringLiteral(
      "What every figure and curve here takes as given; the report's figures use none of it."));

  dividend_yield_ = new QDoubleSpinBox;
  dividend_yield_->setObjectName(QStringLiteral("analysis_dividend_yield"));
  dividend_yield_->setRange(0.0, leap::MAX_DIVIDEND_YIELD_PCT);
  dividend_yield_->setDecimals(2);
  dividend_yield_->setSingleStep(0.25);
  dividend_yield_->setSuffix(QStringLiteral("\u00a0% a year"));
  dividend_yield_->setToolTip(QStringLiteral(
      "The stock's dividend yield: dividends go to shareholders, not to the call, so a higher "
      "yield lowers the call's value and its delta."));
  connect(dividend_yield_, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
  auto* dividend_caption = new QLabel(QStringLiteral("Dividend yield"));
  dividend_caption->setToolTip(dividend_yield_->toolTip());
  dividend_caption->setBuddy(dividend_yield_);

  auto* title_row = new QHBoxLayout;
  title_row->addWidget(title_, 1);
  title_row->addSpacing(12);
  title_row->addWidget(dividend_caption);
  title_row->addWidget(dividend_yield_);

  payoff_ = new PayoffChart;
  payoff_->setObjectName(QStringLiteral("analysis_payoff"));

  figures_ = new QWidget;
  figures_->setObjectName(QStringLiteral("analysis_figures"));
  figure_row_ = new QHBoxLayout(figures_);
  QHBoxLayout* columns = figure_row_;
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(24);
  // Taken by reference, so the loop fills the member array. Each column ends in a stretch that
  // keeps its groups at the top; arrange() counts on it being the last item.
  for (QVBoxLayout*& figure_column : figure_columns_) {
    figure_column = new QVBoxLayout;
    figure_column->setSpacing(8);
    figure_column->addStretch(1);
    columns->addLayout(figure_column, 1);
  }
  // Has to come before arrange() and clear() below, which walk the groups and rows made here.
  make_figures();

  body_ = new QGridLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(12);

  notes_ = new QLabel;
  notes_->setObjectName(QStringLiteral("analysis_notes"));
  notes_->setWordWrap(true);

  // The whole tab scrolls, with its bar shown, where it is shorter than the chart and the
  // figures need; nothing is squeezed below what it needs to show whole.
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("analysis_content"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(title_row);
  column->addWidget(assumptions_);
  column->addLayout(body_, 1);
  column->addWidget(notes_);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("analysis_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  // The tab's own background shows through.
  scroll->viewport()->setAutoFillBackground(false);
  // setWidget() turns on the content's own background filling, so this must come after it.
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // The first call puts the chart and the groups into their layouts; until then they are in none.
  // clear() then writes the dashes and the assumptions line for a panel without a position.
  arrange(width());
  clear();
}

// start_group() sets the grid and group name that the add_row() calls after it use, so each group
// must be started before its rows are added.
void AnalysisPanel::make_figures() {
  for (const leap::FigureGroup group : GROUPS) {
    start_group(text_of(std::string(leap::group_title(group))));
    for (const leap::PositionFigure* figure : figures_of(group)) {
      const std::size_t count = figure->per_target ? leap::TARGET_GAINS.size() : 1;
      for (std::size_t target = 0; target < count; ++target) add_row(*figure, target);
    }
  }
}

void AnalysisPanel::start_group(const QString& name) {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* heading = new QLabel(name);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  column->addWidget(heading);
  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(14);
  grid_->setVerticalSpacing(3);
  grid_->setColumnStretch(1, 1);
  column->addLayout(grid_);
  column->addStretch(1);
  // The block is not in any column yet. Its row count starts at 0, and add_row() raises it for
  // arrange() to balance the columns.
  groups_.push_back({block, 0});
  group_ = name;
}

void AnalysisPanel::add_row(const leap::PositionFigure& figure, std::size_t target) {
  const QString tip = text_of(leap::figure_explanation(figure, target));
  auto* caption = new QLabel(text_of(leap::figure_label(figure, target)));
  caption->setToolTip(tip);
  auto* value = new QLabel;
  value->setObjectName(row_name(figure, target));
  value->setToolTip(tip);
  value->setWordWrap(true);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A new grid layout already reports one row, so the first figure lands in row 1 and row 0 stays
  // empty, taking no height.
  const int row = grid_->rowCount();
  grid_->addWidget(caption, row, 0, Qt::AlignTop);
  grid_->addWidget(value, row, 1);
  ++groups_.back().rows;
  rows_.push_back({caption, value, group_, &figure, target, tip});
}

leap::AnalysisOptions AnalysisPanel::options() const {
  leap::AnalysisOptions options;
  // The box holds a percentage and the analysis takes a fraction: 1.50 becomes 0.015.
  options.dividend_yield = dividend_yield_->value() / 100.0;
  return options;
}

void AnalysisPanel::clear() {
  setup_.reset();
  analysis_.reset();
  what_if_date_.reset();
  title_->setText(QStringLiteral("Calculate a position to see how it behaves."));
  // Tooltip and style are reset along with the text, since show_figures() may have left a warning
  // in them.
  for (const Row& row : rows_) {
    row.value->setText(QStringLiteral("\u2014"));
    row.value->setStyleSheet(QString());
    row.value->setToolTip(row.tip);
  }
  notes_->hide();
  payoff_->clear();
  // With setup_ already empty this only rewrites the assumptions line and returns, so the dashes
  // above stay.
  recompute();
}

void AnalysisPanel::set_setup(const leap::LeapSetup& setup) {
  setup_ = setup;
  // The date belonged to the position shown before, so the new one starts without it.
  what_if_date_.reset();
  title_->setText(setup_line(setup));
  recompute();
}

void AnalysisPanel::set_what_if_date(std::optional<int> days_from_today) {
  if (days_from_today == what_if_date_) return;
  what_if_date_ = days_from_today;
  // Without a position the date is only stored, and the next set_setup() drops it again.
  if (setup_ && analysis_) {
    std::optional<int> days_left;
    // Counted back from expiry: with 400 days to expiry and a date 30 days from today, 370 are
    // left.
    if (what_if_date_) days_left = setup_->dte - *what_if_date_;
    payoff_->show_setup(*setup_, *analysis_, options(), days_left);
  }
}

// Writes the assumptions line in every case, but prices only when there is a setup. The line names
// the chain's volatility unless the model has none to use or solved its own from the premium; in
// those two cases the chain's figure is quoted in brackets.
void AnalysisPanel::recompute() {
  const leap::AnalysisOptions options = this->options();
  QString iv = setup_ ? percent_text(setup_->implied_vol) : QStringLiteral("as listed");
  if (setup_) {
    // The volatility the figures were priced at, and why when it is not the chain's.
    const auto model = leap::model_iv(*setup_, options);
    const auto& quality = setup_->quality;
    if (!model) {
      iv = "no volatility the quotes support (the chain lists " + iv + ")";
    } else if (quality && quality->model_iv_source == "solved") {
      iv = percent_text(*model) + ", solved from the premium (the chain lists " + iv +
           ", no market figure)";
    }
  }
  assumptions_->setText("Black\u2013Scholes with r " +
                        text_of(leap::risk_free_rate_text(leap::Notation::window)) +
                        " a year, dividend yield " + percent_text(dividend_yield_->value(), 2) +
                        ", IV held at " + iv + " to expiry.");
  if (!setup_) return;
  analysis_ = leap::analyze_setup(*setup_, options);
  show_figures(*setup_, *analysis_);
  std::optional<int> days_left;
  // Worked out again from the stored date, so editing the yield keeps the what-if date on the
  // chart.
  if (what_if_date_) days_left = setup_->dte - *what_if_date_;
  payoff_->show_setup(*setup_, *analysis_, options, days_left);
}

// Writes text, style and tooltip of every row on each call, so a warning from the previous
// analysis cannot linger on a figure that no longer has one. A figure's warning function may be
// unset and is tested before it is called.
void AnalysisPanel::show_figures(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
  for (const Row& row : rows_) {
    const leap::FigureContext context{setup, a, row.target};
    row.value->setText(text_of(leap::figure_text(*row.figure, context, leap::Notation::window)));
    // A figure that makes the call hard to trade is marked as the tables mark it, its tooltip
    // saying why.
    const auto warning = row.figure->warning ? row.figure->warning(context) : std::nullopt;
    row.value->setStyleSheet(warning ? LIQUIDITY_WARNING_STYLE : QString());
    row.value->setToolTip(warning ? text_of(*warning) : row.tip);
  }

  QStringList notes;
  for (const auto& note : a.notes) notes << QString::fromStdString(note);
  notes_->setText(notes.join('\n'));
  notes_->setVisible(!notes.isEmpty());
}

void AnalysisPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width());
}

// The wider limit is tested first, and a width exactly at a limit gets the roomier arrangement.
// Side by side always goes with two figure columns; stacked has two or one.
AnalysisPanel::Arrangement AnalysisPanel::arrangement_for(int width) {
  if (width >= ANALYSIS_SIDE_BY_SIDE_WIDTH) return {true, 2};
  return {false, width >= ANALYSIS_TWO_COLUMNS_WIDTH ? 2 : 1};
}

void AnalysisPanel::arrange(int width) {
  const Arrangement wanted = arrangement_for(width);
  // Resize events come in quick succession, so nothing moves unless the arrangement changes.
  // arranged_ is empty at first, which lets the constructor's call through.
  if (arranged_ && *arranged_ == wanted) return;
  arranged_ = wanted;

  // The groups in order, the first ones in the left column until it holds half the rows.
  for (const Group& group : groups_) {
    // A block may sit in either column, and removing it from a layout that does not hold it does
    // nothing. All are taken out before any goes back, which keeps the groups in order.
    for (QVBoxLayout* figure_column : figure_columns_) figure_column->removeWidget(group.block);
  }
  int total = 0;
  for (const Group& group : groups_) total += group.rows;
  int placed = 0;
  for (const Group& group : groups_) {
    // Decided by the rows placed before this group, so a group is never split. With groups of 6,
    // 5, 4, 3 and 2 rows, 20 in all, 0 and 6 are below half and 11 is not: two groups go left,
    // three right.
    const bool right = wanted.figure_columns == 2 && 2 * placed >= total;
    QVBoxLayout* figure_column = figure_columns_[right ? 1 : 0];
    // Inserted just before the closing stretch, which stays last.
    figure_column->insertWidget(figure_column->count() - 1, group.block);
    placed += group.rows;
  }
  figure_row_->setStretch(1, wanted.figure_columns == 2 ? 1 : 0);

  body_->removeWidget(payoff_);
  body_->removeWidget(figures_);
  if (wanted.side_by_side) {
    body_->addWidget(payoff_, 0, 0);
    body_->addWidget(figures_, 0, 1);
    // The grid remembers stretches from the previous arrangement, so both branches set all four,
    // including those of the cells now empty.
    body_->setColumnStretch(0, 1);
    body_->setColumnStretch(1, 1);
    body_->setRowStretch(0, 1);
    body_->setRowStretch(1, 0);
  } else {
    body_->addWidget(payoff_, 0, 0);
    body_->addWidget(figures_, 1, 0);
    body_->setColumnStretch(0, 1);
    body_->setColumnStretch(1, 0);
    body_->setRowStretch(0, 1);
    body_->setRowStretch(1, 0);
  }
  // Stacked, the minimum height makes the tab scroll instead of flattening the chart; 0 lifts that
  // limit again side by side.
  payoff_->setMinimumHeight(wanted.side_by_side ? 0 : ANALYSIS_STACKED_CHART_HEIGHT);
}

// Reads the labels themselves, so the report says what the panel shows; it is empty without an
// analysis. A heading is added whenever the group name changes, which relies on rows_ holding each
// group's rows together.
QString AnalysisPanel::report_text() const {
  if (!analysis_) return {};
  QStringList lines{title_->text(), assumptions_->text()};
  QString group;
  for (const Row& row : rows_) {
    if (row.group != group) {
      group = row.group;
      lines << group;
    }
    lines << row.caption->text() + ": " + row.value->text();
  }
  // Tests the text, not isVisible(), which is also false while a parent of the label is hidden.
  if (!notes_->text().isEmpty()) lines << notes_->text();
  return lines.join('\n');
}

}  // namespace leap_desktop
